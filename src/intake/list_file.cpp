#include "intake/list_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "common/fd_write.h"
#include "common/file_replace.h"
#include "common/gbk_search.h"
#include "common/gbk_text.h"
#include "common/native_path.h"
#include "common/text_lines.h"
#include "common/trim.h"
#include "intake/pasted_address.h"

namespace quill {
namespace {

enum class Encoding { Gbk, Utf8, Utf8Marked, Utf16Le, Utf16Be };

struct DecodedFile {
    Encoding encoding = Encoding::Gbk;
    std::string text;  // GBK
};

DecodedFile decode(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return {Encoding::Utf8Marked, utf8ToGbk(bytes.substr(3))};
    }
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        const bool little = bytes[0] == '\xFF';
        std::u16string wide;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const auto a = static_cast<unsigned char>(bytes[i]);
            const auto b = static_cast<unsigned char>(bytes[i + 1]);
            wide.push_back(static_cast<char16_t>(little ? (b << 8 | a) : (a << 8 | b)));
        }
        return {little ? Encoding::Utf16Le : Encoding::Utf16Be, utf16ToGbk(wide)};
    }
    // What Linux editors write. GBK text is hardly ever valid UTF-8 as a whole, while UTF-8
    // read as GBK garbles every line.
    if (!isAscii(bytes) && isValidUtf8(bytes)) {
        return {Encoding::Utf8, utf8ToGbk(bytes)};
    }
    return {Encoding::Gbk, std::string(bytes)};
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
std::string_view trimBlanksByCharacter(std::string_view text) {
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

// The same, walking a whole line only when it ends in the bytes of a full-width space: the
// leading blanks are found from the start, which is a character boundary, and a space or tab
// byte at the end is a character of its own (GBK trail bytes are never below 0x40).
std::string_view trimBlanks(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t blank = blankAt(text, begin);
        if (!blank) {
            break;
        }
        begin += blank;
    }
    text.remove_prefix(begin);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text.ends_with("\xA1\xA1") ? trimBlanksByCharacter(text) : text;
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
    const std::vector<std::string_view> lines = textLines(text);
    content.rows.reserve(lines.size());
    for (std::string_view line : lines) {
        line = trimBlanks(line);
        std::vector<std::string> fields = splitFields(line);
        if (fields.size() == 4 && isValidGbk(line)) {
            content.rows.push_back({std::move(fields[0]), std::move(fields[2]),
                                    std::move(fields[3]), std::move(fields[1])});
        } else if (std::string id = bareAddressItemId(line); !id.empty()) {
            // A file of item addresses alone, one a line, as sellers collect them.
            content.rows.push_back({{}, {}, std::string(line), std::move(id)});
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

// The break the file's lines end in: that of its first line, CR LF when it has none.
std::string_view lineBreakOf(std::string_view text) {
    const std::size_t lf = text.find('\n');
    return lf != npos && (lf == 0 || text[lf - 1] != '\r') ? "\n" : "\r\n";
}

// The GBK text in the file's encoding. Each of them holds every GBK character, so a row never
// has to be refused for its text.
std::string encoded(Encoding encoding, std::string_view gbk) {
    switch (encoding) {
        case Encoding::Gbk:
            return std::string(gbk);
        case Encoding::Utf8:
        case Encoding::Utf8Marked:
            return gbkToUtf8(gbk);
        case Encoding::Utf16Le:
        case Encoding::Utf16Be:
            break;
    }
    const bool little = encoding == Encoding::Utf16Le;
    std::string bytes;
    for (const char16_t c : gbkToUtf16(gbk)) {
        const char high = static_cast<char>(c >> 8);
        const char low = static_cast<char>(c & 0xFF);
        bytes += little ? low : high;
        bytes += little ? high : low;
    }
    return bytes;
}

// Nothing when the file was made by someone else meanwhile.
std::optional<ListAppend> createListFile(const std::string& path,
                                         const std::vector<ItemListRow>& rows) {
    FileHandle file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.fd() < 0) {
        if (errno == EEXIST) {
            return std::nullopt;
        }
        return ListAppend::Unwritable;
    }
    std::string text;
    for (const ItemListRow& row : rows) {
        text += rowLine(row) + "\r\n";
    }
    if (!writeAll(file.fd(), text) || !file.close()) {
        ::unlink(path.c_str());  // it holds nothing but our own rows
        return ListAppend::Unwritable;
    }
    return ListAppend::Done;
}

ListAppend appendTo(const std::string& path, const std::vector<ItemListRow>& rows, int attempts) {
    // Appended in place rather than replaced: the user's bytes are never written again, so no
    // failure can lose them, and the file keeps its mode, owner and links. A failed write is
    // cut back to the old length. O_NONBLOCK keeps a named pipe from hanging the open.
    FileHandle file(::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NONBLOCK));
    if (file.fd() < 0) {
        const int error = errno;
        if (error == ENOENT) {
            if (rows.empty()) {
                return ListAppend::Done;
            }
            if (const auto created = createListFile(path, rows)) {
                return *created;
            }
            return attempts > 1 ? appendTo(path, rows, attempts - 1) : ListAppend::Unwritable;
        }
        if (error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY) {
            const FileHandle reading(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
            return reading.fd() >= 0 ? ListAppend::Unwritable : ListAppend::Unreadable;
        }
        return ListAppend::Unreadable;
    }
    std::string bytes;
    if (!readAll(file.fd(), bytes)) {
        return ListAppend::Unreadable;
    }
    const DecodedFile existing = decode(bytes);
    const bool utf16 =
        existing.encoding == Encoding::Utf16Le || existing.encoding == Encoding::Utf16Be;
    // Half a UTF-16 character at the end would shift every character appended after it.
    if (isBinary(existing.text) || (utf16 && bytes.size() % 2 != 0)) {
        return ListAppend::NotText;
    }
    if (rows.empty()) {
        return ListAppend::Done;
    }
    const std::string_view lineBreak = lineBreakOf(existing.text);
    std::string text;
    if (existing.text.ends_with('\r')) {
        text = "\n";
    } else if (!existing.text.empty() && !existing.text.ends_with('\n')) {
        text = lineBreak;
    }
    for (const ItemListRow& row : rows) {
        text += rowLine(row);
        text += lineBreak;
    }
    if (!writeAll(file.fd(), encoded(existing.encoding, text))) {
        // No half row left behind; the user's bytes are all there whether or not this works.
        [[maybe_unused]] const int cut = ::ftruncate(file.fd(), static_cast<off_t>(bytes.size()));
        return ListAppend::Unwritable;
    }
    return file.close() ? ListAppend::Done : ListAppend::Unwritable;
}

}  // namespace

ListFileContent parseListFile(std::string_view bytes) {
    return parseText(decode(bytes).text);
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

ListAppend appendListFile(const std::string& gbkPath, const std::vector<ItemListRow>& rows) {
    return appendTo(nativePath(gbkPath), rows, 3);
}

}  // namespace quill
