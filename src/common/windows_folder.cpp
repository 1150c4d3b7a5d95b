/*
 * Checks and rewrites a typed folder in one pass by characters, then inspects the result part by
 * part. The prefix decides between drive and UNC form, and every refusal gives an empty text. The
 * later checks rely on the first pass having turned each "/" into "\", so they look for one
 * separator only.
 */
#include "common/windows_folder.h"

#include "common/gbk_search.h"
#include "common/gbk_text.h"
#include "common/portable_name.h"
#include "common/trim.h"

namespace quill {
namespace {

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool refusedInName(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || std::string_view("<>:\"|?*").find(c) != npos;
}

}  // namespace

std::string windowsFolder(std::string_view gbkTyped) {
    const std::string typed = trimSpaces(gbkTyped);
    const bool drive = typed.size() >= 3 && isAsciiLetter(typed[0]) && typed[1] == ':' &&
                       (typed[2] == '\\' || typed[2] == '/');
    const bool unc = !drive && typed.size() >= 2 && (typed[0] == '\\' || typed[0] == '/') &&
                     (typed[1] == '\\' || typed[1] == '/');
    if (!drive && !unc) {
        return {};
    }
    // The prefix is skipped by the character check, since the drive's own ":" would be refused
    // there. It is rebuilt instead, so "d:/" becomes "d:\" with its letter case kept.
    const std::size_t prefix = drive ? 3 : 2;
    std::string folder = drive ? typed.substr(0, 2) + "\\" : "\\\\";
    bool refused = false;
    // Separators and the characters after the prefix, one GBK character at a time: a trail
    // byte may be "\" or "|".
    for (std::size_t at = prefix; at < typed.size();) {
        const std::size_t length = gbkCharLength(typed, at);
        if (length == 1) {
            const char c = typed[at];
            refused = refused || refusedInName(c);
            folder += c == '/' ? '\\' : c;
        } else {
            // Two-byte characters are copied whole and unchecked: their second byte may look like
            // a refused character.
            folder.append(typed, at, length);
        }
        at += length;
    }
    if (refused) {
        return {};
    }
    // Every folder on the way named, and none a device: Windows could not hold "D:\a\\b\" or
    // "D:\con\".
    const std::string_view path = std::string_view(folder).substr(drive ? 3 : 2);
    for (std::size_t start = 0; start < path.size();) {
        const std::size_t slash = gbkFind(path.substr(start), "\\");
        const std::string_view part =
            path.substr(start, slash == npos ? std::string_view::npos : slash);
        const bool last = slash == npos || start + slash + 1 >= path.size();
        // This also turns away "." and ".." as parts. Comparing the last byte is enough, because a
        // GBK trail byte is 0x40 or higher and cannot be a dot or a space.
        if ((part.empty() && !last) || isWindowsDeviceName(part) ||
            (!part.empty() && (part.back() == '.' || part.back() == ' '))) {
            return {};
        }
        if (slash == npos) {
            break;
        }
        start += slash + 1;
    }
    if (unc) {
        // "\\server\share": both named.
        const std::string_view rest = std::string_view(folder).substr(2);
        const std::size_t slash = gbkFind(rest, "\\");
        // "\\server" and "\\server\" both end here, having no share.
        if (slash == 0 || slash == npos || slash + 1 >= rest.size() || rest[slash + 1] == '\\') {
            return {};
        }
    }
    // A final byte equal to "\" may be the second half of a character. The boundary then lies one
    // byte earlier, and the separator is still added.
    if (folder.back() != '\\' ||
        gbkBoundaryAtOrBefore(folder, folder.size() - 1) != folder.size() - 1) {
        folder += '\\';
    }
    return folder;
}

}  // namespace quill
