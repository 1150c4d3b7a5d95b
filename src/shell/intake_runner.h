#pragma once
// "添加到列表" off the UI thread: the intake fetches pages and blocks while it does, so it
// runs on a thread of its own and the window only shows that it is busy. The page walk it
// may start goes on by itself after that.

#include <QObject>
#include <string>
#include <thread>

#include "intake/address_intake.h"

namespace quill::shell {

class IntakeRunner : public QObject {
    Q_OBJECT
  public:
    IntakeRunner(AddressIntake& intake, QObject* parent = nullptr);
    // Waits for an intake still fetching.
    ~IntakeRunner() override;

    bool busy() const { return worker_.joinable(); }
    // Waits for an intake still fetching (the page walk it starts may go on).
    void waitUntilIdle();
    // Starts one intake; ignored while one is busy.
    void add(std::string addressBoxText, IntakeMode mode);

  signals:
    void busyChanged(bool busy);

  private:
    AddressIntake& intake_;
    std::thread worker_;
};

}  // namespace quill::shell
