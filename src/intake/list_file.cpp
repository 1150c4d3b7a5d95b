#include "intake/list_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "common/file_replace.h"
#include "common/gbk_search.h"
#include "common/gbk_text.h"
#include "common/native_path.h"
#include "common/text_lines.h"
#include "common/trim.h"

namespace quill {
namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        unsigned char low = 0x80;  // bounds of the second byte
        unsigned char high = 0xBF;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3;
            low = b0 == 0xE0 ? 0xA0 : 0x80;
            high = b0 == 0xED ? 0x9F : 0xBF;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4;
            low = b0 == 0xF0 ? 0x90 : 0x80;
            high = b0 == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (i + len > bytes.size()) {
            return false;
        }
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        if (b1 < low || b1 > high) {
            return false;
        }
        for (std::size_t k = 2; k < len; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += len;
    }
    return true;
}

// The file's bytes as GBK text.
std::string asGbk(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return utf8ToGbk(bytes.substr(3));
    }
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        const bool little = bytes[0] == '\xFF';
        std::u16string wide;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const auto a = static_cast<unsigned char>(bytes[i]);
            const auto b = static_cast<unsigned char>(bytes[i + 1]);
            wide.push_back(static_cast<char16_t>(little ? (b << 8 | a) : (a << 8 | b)));
        }
        return utf16ToGbk(wide);
    }
    // What Linux editors write. GBK text is hardly ever valid UTF-8 as a whole, while UTF-8
    // read as GBK garbles every line.
    if (!isAscii(bytes) && isValidUtf8(bytes)) {
        return utf8ToGbk(bytes);
    }
    return std::string(bytes);
}

// Control characters no text editor writes: NUL and the like mark a binary file. Tabs, line
// and page breaks and the DOS end-of-file mark are text. GBK trail bytes are never below 0x40,
// so a byte below 0x20 is always a character of its own.
bool isBinary(std::string_view gbk) {
    for (const char c : gbk) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && !(b >= '\t' && b <= '\r') && b != 0x1A) {
            return true;
        }
    }
    return false;
}

// Length of the blank character at pos (1 or 2), or 0: ASCII space, tab, full-width space.
std::size_t blankAt(std::string_view text, std::size_t pos) {
    if (text[pos] == ' ' || text[pos] == '\t') {
        return 1;
    }
    return text.substr(pos, 2) == "\xA1\xA1" ? 2 : 0;
}

// The text without the blanks at its two ends. Walks by characters, so that a full-width
// space is never taken from the trail byte of the character before it.
std::string_view trimBlanks(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool leading = true;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t blank = blankAt(text, pos);
        const std::size_t len = blank ? blank : gbkCharLength(text, pos);
        if (!blank) {
            if (leading) {
                begin = pos;
                leading = false;
            }
            end = pos + len;
        }
        pos += len;
    }
    return leading ? std::string_view() : text.substr(begin, end - begin);
}

std::vector<std::string> splitFields(std::string_view line) {
    std::vector<std::string> fields;
    if (line.empty()) {
        return fields;
    }
    std::size_t pos = 0;
    for (;;) {
        const std::size_t bar = gbkFind(line, "||", pos);
        if (bar == npos) {
            if (pos < line.size()) {
                fields.emplace_back(trimBlanks(line.substr(pos)));
            }
            return fields;
        }
        fields.emplace_back(trimBlanks(line.substr(pos, bar - pos)));
        pos = bar + 2;
    }
}

ListFileContent parseText(std::string_view text) {
    ListFileContent content;
    if (isBinary(text)) {
        return content;
    }
    for (std::string_view line : textLines(text)) {
        line = trimBlanks(line);
        std::vector<std::string> fields = splitFields(line);
        if (fields.size() == 4 && isValidGbk(line)) {
            content.rows.push_back({std::move(fields[0]), std::move(fields[2]),
                                    std::move(fields[3]), std::move(fields[1])});
        } else if (!line.empty()) {
            ++content.skippedLines;
        }
    }
    return content;
}

class FileHandle {
  public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int fd() const { return fd_; }
    // Closes now; false when the close reports a failed write.
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

  private:
    int fd_;
};

// The whole content of a regular file; false for a folder, a pipe or a failed read.
bool readAll(int fd, std::string& bytes) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) {
            return true;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

std::string rowLine(const ItemListRow& row) {
    return row.name + "||" + row.itemId + "||" + row.price + "||" + row.address;
}

}  // namespace

ListFileContent parseListFile(std::string_view bytes) {
    return parseText(asGbk(bytes));
}

ListFileContent readListFile(const std::string& gbkPath) {
    FileHandle file(::open(nativePath(gbkPath).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    std::string bytes;
    if (file.fd() < 0 || !readAll(file.fd(), bytes)) {
        ListFileContent unreadable;
        unreadable.readable = false;
        return unreadable;
    }
    return parseListFile(bytes);
}

std::string listFileText(const std::vector<ItemListRow>& rows) {
    std::string text;
    for (const ItemListRow& row : rows) {
        text += rowLine(row) + "\r\n";
    }
    return trimSpaces(text);
}

bool writeListFile(const std::string& gbkPath, const std::vector<ItemListRow>& rows) {
    return replaceFileContent(gbkPath, {listFileText(rows)});
}

}  // namespace quill
