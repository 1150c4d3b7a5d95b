#include "settings/ini_file.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "common/file_replace.h"
#include "common/native_path.h"
#include "settings/ini_text.h"

namespace quill {
namespace {

std::optional<std::string> readWhole(const std::string& path) {
    std::ifstream in(nativePath(path), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace

std::string IniFile::read(std::string_view section, std::string_view key) const {
    const std::optional<std::string> content = readWhole(path_);
    return content ? readIniValue(*content, section, key) : std::string();
}

bool IniFile::write(std::string_view section, std::string_view key, std::string_view value) const {
    const std::optional<std::string> content =
        writeIniValue(readWhole(path_).value_or(""), section, key, value);
    return content && replaceFileContent(path_, {*content});
}

}  // namespace quill
