/*
 * Runs an intake on a worker thread that ends by queueing a call to this object's thread; that
 * call joins it, and until the join busy() stays true.
 */
#include "shell/intake_runner.h"

#include <QMetaObject>

namespace quill::shell {

IntakeRunner::IntakeRunner(AddressIntake& intake, QObject* parent)
    : QObject(parent), intake_(intake) {}

// The worker uses this object, and destroying a joinable std::thread would terminate the program.
IntakeRunner::~IntakeRunner() {
    waitUntilIdle();
}

void IntakeRunner::waitUntilIdle() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

void IntakeRunner::add(std::string addressBoxText, IntakeMode mode) {
    if (busy()) {
        return;
    }
    emit busyChanged(true);
    worker_ = std::thread([this, text = std::move(addressBoxText), mode] {
        intake_.addToList(text, mode);
        QMetaObject::invokeMethod(
            this,
            [this] {
                waitUntilIdle();
                emit busyChanged(false);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace quill::shell
