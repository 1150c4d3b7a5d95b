#pragma once
// Qt's own words (the file dialogs' buttons, the edit boxes' menus) in Chinese, like the rest
// of the program.

namespace quill::shell {

// Loads Qt's Chinese translations from where Qt's installation keeps them, once per
// application. False when they are not installed: Qt then shows its English words.
bool installQtTranslations();

}  // namespace quill::shell
