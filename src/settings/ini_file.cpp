/*
 * Joins the INI text rules to a file on disk. Nothing is cached: each read or write loads the
 * whole file again, and a write passes the edited text to replaceContent.
 */
#include "settings/ini_file.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "common/file_replace.h"
#include "common/native_path.h"
#include "settings/ini_text.h"

namespace quill {

std::optional<std::string> IniFile::content() const {
    std::ifstream in(nativePath(path_), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream content;
    // Inserting an empty file's buffer sets only this stream's fail bit, so an empty file gives an
    // empty text, not nullopt.
    content << in.rdbuf();
    return content.str();
}

bool IniFile::replaceContent(std::string_view content) const {
    return replaceFileContent(path_, {content});
}

std::string IniFile::read(std::string_view section, std::string_view key) const {
    const std::optional<std::string> text = content();
    return text ? readIniValue(*text, section, key) : std::string();
}

bool IniFile::write(std::string_view section, std::string_view key, std::string_view value) const {
    const std::optional<std::string> text =
        writeIniValue(content().value_or(""), section, key, value);
    return text && replaceContent(*text);
}

}  // namespace quill
