/*
 * Replaces a file's content in one step: the new bytes go to a temporary file beside the target,
 * which is then renamed over it, so a failed write leaves the old content in place. The target is
 * first worked out by following links and refusing what is no plain file; an empty path means
 * refusal. A full disk is told apart from other failures. A separate cleanup finds leftover
 * temporaries by name and, if asked, by how their content begins.
 */
#include "common/file_replace.h"

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common/native_path.h"

namespace quill {

std::string followedLinks(const std::string& nativePath) {
    std::filesystem::path path(nativePath);
    std::error_code error;
    // Hop by hop: weakly_canonical leaves a link to a file not made yet as it is.
    for (int hops = 0; std::filesystem::is_symlink(path, error); ++hops) {
        // A ring of links never reaches a file; after 40 hops the empty string reports it.
        if (hops == 40) {
            return {};
        }
        const std::filesystem::path next = std::filesystem::read_symlink(path, error);
        if (error) {
            return {};
        }
        // A relative link counts from the folder that holds it: /a/link naming ../b/f becomes
        // /a/../b/f.
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? std::filesystem::absolute(path, error).string() : resolved.string();
}

std::string replaceableTarget(const std::string& gbkPath) {
    std::string target = nativePath(gbkPath);
    std::error_code error;
    // The file a link names is the user's file: replacing the link would leave it behind.
    if (std::filesystem::is_symlink(target, error)) {
        target = followedLinks(target);
        if (target.empty()) {
            return {};
        }
    }
    const std::filesystem::file_status status = std::filesystem::status(target, error);
    // A missing file passes: it is to be created.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return {};  // a folder, a device, a pipe: not ours to turn into a plain file
    }
    return target;
}

bool replaceFileContent(const std::string& gbkPath, const std::vector<std::string_view>& pieces) {
    return replaceFileContent(gbkPath, [&](std::ostream& out) {
        for (std::string_view piece : pieces) {
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        }
        return true;
    });
}

bool replaceFileContent(const std::string& gbkPath, const std::function<bool(std::ostream&)>& write,
                        WriteFailure* failure) {
    const auto failed = [failure](WriteFailure why) {
        if (failure) {
            *failure = why;
        }
        return false;
    };
    failed(WriteFailure::None);
    const std::string target = replaceableTarget(gbkPath);
    if (target.empty()) {
        return failed(WriteFailure::Other);
    }
    const std::string temporary = temporaryPathOf(target);
    {
        // Cleared so that an ENOSPC left by some earlier call is not taken for the reason of a
        // failure here.
        errno = 0;
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            return failed(noRoomLeft(errno, temporary) ? WriteFailure::NoRoom
                                                       : WriteFailure::Other);
        }
        const bool complete = write(out);
        // Closing flushes what is still buffered, so a full disk may show only now; the stream is
        // judged after it. A writer that returns false on a healthy stream is reported as Other,
        // not as NoRoom.
        out.close();
        if (!complete || !out) {
            // Judged before the partial file goes and frees its room.
            const bool noRoom = !out && noRoomLeft(errno, temporary);
            std::remove(temporary.c_str());
            return failed(noRoom ? WriteFailure::NoRoom : WriteFailure::Other);
        }
    }
    // The new content keeps the old file's permissions.
    struct stat old {};
    // The mask keeps the permission bits and drops the file type that st_mode also holds. For a
    // new target stat fails and the temporary keeps the mode it was created with.
    if (::stat(target.c_str(), &old) == 0) {
        ::chmod(temporary.c_str(), old.st_mode & 07777);
    }
    // The rename swaps the name in one step: a reader opening the target gets the old file or the
    // complete new one.
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::remove(temporary.c_str());
        return failed(WriteFailure::Other);
    }
    return true;
}

bool noRoomLeft(int error, const std::string& path) {
    if (error == ENOSPC || error == EDQUOT) {
        return true;
    }
    // The stream may not keep the write's error: a disk with nothing left is judged by itself.
    std::error_code spaceError;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const std::filesystem::space_info space =
        std::filesystem::space(folder.empty() ? "." : folder, spaceError);
    return !spaceError && space.available == 0;
}

namespace {

// Removes the plain files beside `target` (native) whose names are its own followed by a tail
// that `isTemporary` accepts, and whose content `isOurs` accepts.
template <typename Accepts, typename Ours>
void removeBeside(const std::string& target, Accepts&& isTemporary, Ours&& isOurs) {
    const std::filesystem::path path(target);
    const std::string name = path.filename().string();
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string entry = it->path().filename().string();
        std::error_code statusError;
        // The content is opened only once name and type fit. symlink_status looks at the entry
        // itself, so a link is left alone even when it names a plain file.
        if (entry.size() <= name.size() || !entry.starts_with(name) ||
            !isTemporary(std::string_view(entry).substr(name.size())) ||
            !std::filesystem::is_regular_file(it->symlink_status(statusError)) ||
            !isOurs(it->path())) {
            continue;
        }
        std::filesystem::remove(it->path(), statusError);
    }
}

// Whether the file begins as one of `starts` does, or is cut short within one.
bool beginsWithOneOf(const std::filesystem::path& file,
                     std::initializer_list<std::string_view> starts) {
    std::size_t longest = 0;
    for (std::string_view start : starts) {
        longest = std::max(longest, start.size());
    }
    std::ifstream in(file, std::ios::binary);
    std::string content(longest, '\0');
    in.read(content.data(), static_cast<std::streamsize>(longest));
    // A file shorter than the longest start sets eof and fail but not bad; gcount then tells how
    // much was read.
    if (in.bad()) {
        return false;
    }
    content.resize(static_cast<std::size_t>(in.gcount()));
    // For the start "ABCD", a file holding "ABCDEF" fits and so does one cut off after "AB", but
    // "AX" does not; an empty file fits too.
    return std::any_of(starts.begin(), starts.end(), [&](std::string_view start) {
        return content.starts_with(start) ||
               (content.size() < start.size() && start.starts_with(content));
    });
}

}  // namespace

// Beside the target, so that the rename stays within one folder; the process number keeps two
// processes from writing the same temporary.
std::string temporaryPathOf(const std::string& nativeTarget) {
    return nativeTarget + ".part" + std::to_string(::getpid());
}

void removeLeftoverTemporaries(const std::string& gbkPath,
                               std::initializer_list<std::string_view> starts) {
    const std::string target = replaceableTarget(gbkPath);
    if (target.empty()) {
        return;
    }
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto letterOrDigit = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    // Accepted tails are such as ".part1234" and ".part1234.a1B2c3": digits, then at most one
    // further part of exactly six letters or digits. Files ending in ".part" or ".part12x" stay.
    removeBeside(
        target,
        [&](std::string_view tail) {
            if (!tail.starts_with(".part")) {
                return false;
            }
            tail.remove_prefix(5);
            const std::size_t dot = tail.find('.');
            const std::string_view number = tail.substr(0, dot);
            if (number.empty() || !std::all_of(number.begin(), number.end(), digit)) {
                return false;
            }
            if (dot == std::string_view::npos) {
                return true;
            }
            const std::string_view libzip = tail.substr(dot + 1);
            return libzip.size() == 6 && std::all_of(libzip.begin(), libzip.end(), letterOrDigit);
        },
        [&](const std::filesystem::path& file) {
            // With no starts given, name and type alone decide.
            return starts.size() == 0 || beginsWithOneOf(file, starts);
        });
}

}  // namespace quill
