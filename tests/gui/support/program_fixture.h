#pragma once
// A program folder for one test (options/, credentials, endpoints) and a Program started on
// it with a scripted desktop. Ending the program only counts the request.

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "shell/main_window.h"
#include "shell/program.h"
#include "shell/settings_page.h"
#include "support/scripted_desktop.h"

class QWidget;

namespace quill::test {

class ProgramFolder {
  public:
    // With one credential in options/app2.xml unless told otherwise.
    explicit ProgramFolder(bool withCredentials = true);

    std::string path() const;  // GBK = UTF-8 here: the temporary path is ASCII
    QString file(const QString& relative) const;
    void write(const QString& relative, const QByteArray& bytes) const;
    // options/endpoints.ini pointing the gateway and item pages at a local server.
    void pointAt(const std::string& serverAddress) const;

  private:
    QTemporaryDir dir_;
};

struct RunningProgram {
    explicit RunningProgram(const ProgramFolder& folder);
    ~RunningProgram();

    ScriptedDesktop desktop;
    int endRequests = 0;
    std::unique_ptr<shell::Program> program;
};

// The widget of that type and object name below root; nullptr when there is none.
template <typename T>
T* child(QObject& root, const QString& name) {
    if (root.objectName() == name) {
        if (auto* self = qobject_cast<T*>(&root)) {
            return self;
        }
    }
    return root.findChild<T*>(name);
}

// A control of the settings page by object name; the test ends at once when it is missing.
template <typename T>
T* settingsControl(RunningProgram& running, const char* name) {
    T* found = child<T>(*running.program->mainWindow().settingsPage(), name);
    if (!found) {
        qFatal("no control %s", name);
    }
    return found;
}

// Appends rows for the sandbox's catalogue items first to last ("item K", its address, its id).
void addSandboxItems(RunningProgram& running, const std::string& itemHost, int first, int last);

// A left click with the mouse moved there first, as a user makes it.
void clickAt(QWidget* widget, QPoint position);
// A click in the middle of header bar entry `number`.
void clickEntry(shell::Program& program, int number);

}  // namespace quill::test
