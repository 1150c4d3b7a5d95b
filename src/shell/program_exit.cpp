// Leaving the program: the exit question and what ending it waits for.

#include "shell/exit_confirm_window.h"
#include "shell/main_window.h"
#include "shell/program.h"
#include "shell/qt_text.h"
#include "shell/tray_icon.h"
#include "shell/while_painting.h"
#include "texts/user_texts.h"

namespace quill::shell {

void Program::installTray() {
    tray_ = std::make_unique<TrayIcon>(*window_, [this] { confirmExit(); });
    window_->setHidesOnClose(true);
}

void Program::confirmExit() {
    // Ending the program stops a run: the seller is told which, and that its work is kept.
    CollectionController* controller = session_.controller();
    if (controller && controller->running()) {
        exit_->openConfirmation(fromGbk(runGoingExitNote(runCsv_, runDone_, runTotal_).text));
    } else if (controller && controller->writingCsv()) {
        exit_->openConfirmation(fromGbk(csvWritingExitNote(runCsv_).text));
    } else {
        exit_->openConfirmation();
    }
}

void Program::leave() {
    // A run that has ended writes its CSV file from its journal: cut off, the file would be
    // missing until the next start. Asked while the run went, it may have ended since.
    CollectionController* controller = session_.controller();
    if (controller && controller->writingCsv()) {
        exit_->showWaiting(fromGbk(csvWaitExitNote(runCsv_).text));
        runWhilePainting(session_.tasks(), [controller] { controller->waitForWorkers(); });
    }
    if (endProgram_) {
        endProgram_();
    } else {
        endProgramNow();
    }
}

}  // namespace quill::shell
