#include "engine/run_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "common/fd_write.h"
#include "common/file_replace.h"
#include "common/md5_text.h"
#include "common/native_path.h"
#include "engine/line_escape.h"

namespace quill {
namespace {

// Version 2 added each row line's checksum, version 3 keyed the rows to item ids instead of
// a list's digest; a journal of an earlier version belongs to no run now.
constexpr std::string_view kMagic = "quillmor-journal 3";
constexpr std::string_view kRowMark = "row";

// Digits only, without leading zeros: each number has one form, as the writer writes it.
std::optional<long long> numberOf(std::string_view text) {
    if (text.empty() || text.size() > 18 || text[0] < '0' || text[0] > '9' ||
        (text.size() > 1 && text[0] == '0')) {
        return std::nullopt;
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

// The next field up to a space; the text moves past it and its space.
std::string_view takeField(std::string_view& text) {
    const std::size_t space = text.find(' ');
    const std::string_view field = text.substr(0, space);
    text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
    return field;
}

// The line's fields before its checksum, each followed by a space.
std::string rowFields(const JournalRow& row) {
    return std::string(kRowMark) + ' ' + std::to_string(row.position) + ' ' + row.itemId + ' ' +
           std::to_string(versionNumber(row.version)) + ' ' + std::to_string(row.row.size()) + ' ';
}

// A changed byte anywhere in the line, the row's own bytes included, changes it.
std::string rowChecksum(std::string_view fields, std::string_view row) {
    Md5Digest digest;
    digest.add(fields);
    digest.add(row);
    return digest.text();
}

std::optional<JournalRow> parseRow(std::string_view line) {
    const std::string_view whole = line;
    if (takeField(line) != kRowMark) {
        return std::nullopt;
    }
    const auto position = numberOf(takeField(line));
    const std::string_view id = takeField(line);
    const auto version = numberOf(takeField(line));
    const auto length = numberOf(takeField(line));
    const std::string_view checksum = takeField(line);
    if (!position || !version || !length || id.empty() || *position == 0 ||
        *position > 100'000'000 || *version > 1'000'000 || checksum.size() != 32) {
        return std::nullopt;
    }
    std::optional<std::string> row = lineUnescaped(line, LineTabs::Kept);
    if (!row || row->size() != static_cast<std::size_t>(*length)) {
        return std::nullopt;
    }
    JournalRow parsed{static_cast<int>(*position), std::string(id),
                      static_cast<OutputVersion>(*version), std::move(*row)};
    // Only the very line the writer writes for this row: one grammar for both, so that no
    // look-alike (a missing separator, another spelling) stands for a row.
    std::string canonical = journalLine(parsed);
    canonical.pop_back();
    if (canonical != whole) {
        return std::nullopt;
    }
    return parsed;
}

struct Header {
    std::string runKey;
    OutputVersion version{};
    int items = 0;
};

// The first line, exactly as the writer writes it.
std::optional<Header> parseHeader(std::string_view line) {
    if (!line.starts_with(kMagic) || line.size() == kMagic.size() || line[kMagic.size()] != ' ') {
        return std::nullopt;
    }
    line.remove_prefix(kMagic.size() + 1);
    const std::string_view key = takeField(line);
    const auto version = numberOf(takeField(line));
    const auto items = numberOf(line);
    if (key.size() != 32 || !version || !items || *version > 1'000'000 || *items > 100'000'000) {
        return std::nullopt;
    }
    return Header{std::string(key), static_cast<OutputVersion>(*version), static_cast<int>(*items)};
}

// The size of the file up to and with its last LF; -1 when it cannot be read.
std::int64_t wholeLinesEnd(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return -1;
    }
    std::int64_t end = status.st_size;
    char buffer[4096];
    while (end > 0) {
        const std::int64_t start = end > static_cast<std::int64_t>(sizeof buffer)
                                       ? end - static_cast<std::int64_t>(sizeof buffer)
                                       : 0;
        const ssize_t got = ::pread(fd, buffer, static_cast<std::size_t>(end - start), start);
        if (got != end - start) {
            return -1;
        }
        for (std::int64_t i = got - 1; i >= 0; --i) {
            if (buffer[i] == '\n') {
                return start + i + 1;
            }
        }
        end = start;
    }
    return 0;
}

}  // namespace

std::string journalPath(const std::string& csvPath) {
    return csvPath + ".journal";
}

std::string journalHeader(const JournalExpectation& expected) {
    return std::string(kMagic) + ' ' + expected.runKey + ' ' +
           std::to_string(versionNumber(expected.version)) + ' ' +
           std::to_string(expected.itemIds.size()) + '\n' + rowSettingsLine(expected.settings) +
           '\n';
}

std::string journalLine(const JournalRow& row) {
    const std::string fields = rowFields(row);
    return fields + rowChecksum(fields, row.row) + ' ' + lineEscaped(row.row, LineTabs::Kept) +
           '\n';
}

JournalScan scanJournal(const std::string& gbkPath, const JournalExpectation& expected,
                        const JournalRowSink& onRow) {
    JournalScan scan;
    std::ifstream in(nativePath(gbkPath), std::ios::binary);
    if (!in) {
        return scan;
    }
    scan.present = true;
    scan.done.assign(expected.itemIds.size(), false);
    std::unordered_map<std::string_view, std::size_t> itemOf;
    itemOf.reserve(expected.itemIds.size());
    for (std::size_t i = 0; i < expected.itemIds.size(); ++i) {
        itemOf.emplace(expected.itemIds[i], i);
    }
    std::string line;
    std::int64_t offset = 0;
    bool first = true;
    while (std::getline(in, line)) {
        // The last line without its LF is torn: a kill cut its write.
        const bool whole = !in.eof();
        const std::int64_t lineOffset = offset;
        offset += static_cast<std::int64_t>(line.size()) + 1;
        if (first) {
            first = false;
            const std::optional<Header> header = whole ? parseHeader(line) : std::nullopt;
            scan.sameRun =
                header && header->runKey == expected.runKey && header->version == expected.version;
            scan.headerItems = header ? header->items : 0;
            scan.headerKey = header ? header->runKey : std::string();
            scan.headerVersion = header ? header->version : OutputVersion{};
            continue;
        }
        // The second line: the record of the settings.
        if (whole && !scan.recorded && scan.rowLines == 0 && scan.ignoredLines == 0 &&
            (scan.recorded = parseRowSettingsLine(line))) {
            continue;
        }
        std::optional<JournalRow> row = whole ? parseRow(line) : std::nullopt;
        if (!row) {
            ++scan.ignoredLines;
            continue;
        }
        ++scan.rowLines;
        if (!scan.sameRun || row->version != expected.version) {
            ++scan.ignoredLines;
            continue;
        }
        const auto item = itemOf.find(row->itemId);
        if (item == itemOf.end()) {
            ++scan.leftRows;
            continue;
        }
        if (scan.done[item->second]) {
            ++scan.ignoredLines;
            continue;
        }
        scan.done[item->second] = true;
        ++scan.usableRows;
        if (onRow && !onRow({*row, lineOffset, item->second})) {
            scan.readFailed = true;
            return scan;
        }
    }
    scan.readFailed = in.bad();
    return scan;
}

std::optional<JournalRow> readJournalRow(std::istream& in, std::int64_t offset) {
    in.clear();
    in.seekg(offset);
    std::string line;
    if (!std::getline(in, line) || in.eof()) {
        return std::nullopt;
    }
    return parseRow(line);
}

std::optional<JournalSummary> summarizeJournal(const std::string& gbkPath) {
    std::ifstream in(nativePath(gbkPath), std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line) || in.eof()) {
        return std::nullopt;
    }
    const std::optional<Header> header = parseHeader(line);
    if (!header) {
        return std::nullopt;
    }
    JournalSummary summary{header->items, 0};
    std::unordered_set<std::string> items;
    while (std::getline(in, line)) {
        if (in.eof()) {
            break;  // torn
        }
        const std::optional<JournalRow> row = parseRow(line);
        if (row && row->version == header->version && items.insert(row->itemId).second) {
            ++summary.rows;
        }
    }
    return summary;
}

bool compactJournal(const std::string& gbkPath, const JournalExpectation& expected) {
    return replaceFileContent(gbkPath, [&](std::ostream& out) {
        out << journalHeader(expected);
        const JournalScan scan = scanJournal(gbkPath, expected, [&](const JournalLine& line) {
            out << journalLine(line.row);
            return static_cast<bool>(out);
        });
        return scan.sameRun && !scan.readFailed;
    });
}

JournalWriter::~JournalWriter() {
    close();
}

bool JournalWriter::create(const std::string& gbkPath, const JournalExpectation& expected) {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (journalFileKind(gbkPath) == JournalFileKind::Foreign) {
        return false;
    }
    // Whole or not at all: a kill never leaves a file without the journal's first line, which
    // a later run would have to take for the user's.
    const std::string header = journalHeader(expected);
    if (!replaceFileContent(gbkPath, {header})) {
        return false;
    }
    fd_ = ::open(nativePath(gbkPath).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    end_ = static_cast<std::int64_t>(header.size());
    return fd_ >= 0;
}

bool JournalWriter::reopen(const std::string& gbkPath) {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = ::open(nativePath(gbkPath).c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0) {
        return false;
    }
    end_ = wholeLinesEnd(fd_);
    return end_ > 0 && ::ftruncate(fd_, end_) == 0;
}

bool JournalWriter::append(const JournalRow& row) {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) {
        return false;
    }
    // Escaped piece by piece, so that a long description is never held twice more; a line
    // cut short by a kill between the pieces is a torn line like any other.
    constexpr std::size_t kPiece = 1 << 20;
    std::int64_t written = 0;
    bool ok = true;
    const auto put = [&](std::string_view bytes) {
        ok = ok && writeAll(fd_, bytes);
        written += static_cast<std::int64_t>(bytes.size());
    };
    const std::string fields = rowFields(row);
    put(fields + rowChecksum(fields, row.row) + ' ');
    const std::string_view bytes = row.row;
    for (std::size_t at = 0; ok && at < bytes.size(); at += kPiece) {
        put(lineEscaped(bytes.substr(at, kPiece), LineTabs::Kept));
    }
    put("\n");
    if (!ok) {
        // Half a line would swallow the next one: cut it back off.
        (void)::ftruncate(fd_, end_);
        return false;
    }
    end_ += written;
    return true;
}

void JournalWriter::close() {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace quill
