/*
 * Loads the qtbase_zh_CN catalogue into a translator owned by the application object, which must
 * therefore exist before the call.
 */
#include "shell/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace quill::shell {

bool installQtTranslations() {
    static QTranslator* installed = nullptr;
    if (installed != nullptr) {
        return true;
    }
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        // installed stays null after a failure, so a later call tries again.
        delete translator;
        return false;
    }
    installed = translator;
    return true;
}

}  // namespace quill::shell
