#pragma once
// Replacing a file's whole content so that a crash or a full disk never leaves half a file:
// the bytes go to a temporary file in the same folder, which is then renamed into place.

#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quill {

// Writes the pieces, one after another, as the file's new content (GBK path). A link is
// followed: the file it names gets the content, with its permissions kept. False when the
// file could not be written, or the path names something other than a regular file; the old
// content then stays as it was.
bool replaceFileContent(const std::string& gbkPath, const std::vector<std::string_view>& pieces);

// Why a replace failed, for the user's words: a disk (or quota) without room is told apart.
enum class WriteFailure { None, NoRoom, Other };

// The same with the content streamed by `write`, for content too large to hold at once; a
// false from `write` leaves the old content as it was. `failure`, when given, says why.
bool replaceFileContent(const std::string& gbkPath, const std::function<bool(std::ostream&)>& write,
                        WriteFailure* failure = nullptr);

// A write into the file (native path) failed with `error` (errno) for want of room: the disk
// or the user's quota is full.
bool noRoomLeft(int error, const std::string& path);

// The temporary file a replace of the file (native path) writes first: its name, ".part" and
// the process number.
std::string temporaryPathOf(const std::string& nativeTarget);

// Removes what an interrupted write of this file left beside it (a kill before the temporary
// file's rename): plain files named as the file (links followed), ".part" and digits, and
// those with a "." and six letters or digits after that (a temporary file of libzip's own,
// made while it writes an archive there). Given `starts`, only those beginning with one of
// them (or with a start of one: a write cut short), so that a file of the user's that only
// has such a name stays. Only while the caller holds the file's lock, so that no write of it
// is under way.
void removeLeftoverTemporaries(const std::string& gbkPath,
                               std::initializer_list<std::string_view> starts = {});

// The native path a native path's links lead to, a link to a file not made yet included, in
// its absolute form; the path itself when it is no link. Empty for a loop of links.
std::string followedLinks(const std::string& nativePath);

// The native path whose content a replace of gbkPath writes (links followed); empty when the
// path names something other than a regular file (or a link that cannot be followed).
std::string replaceableTarget(const std::string& gbkPath);

}  // namespace quill
