#include "common/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include "common/file_replace.h"
#include "common/native_path.h"

namespace quill {
namespace {

std::string lockPath(const std::string& gbkTarget) {
    // Both names of one file (a link and its target, made yet or not) meet on the same lock.
    std::filesystem::path resolved(followedLinks(nativePath(gbkTarget)));
    if (resolved.empty()) {
        resolved = nativePath(gbkTarget);
    }
    return (resolved.parent_path() / ("." + resolved.filename().string() + ".lock")).string();
}

}  // namespace

FileLock::FileLock(const std::string& gbkTarget) : path_(lockPath(gbkTarget)) {
    // A holder removes the lock file as it lets go; a lock taken on a file already removed
    // would hold nothing, so the file locked must still be the one at the path.
    for (int tries = 0; tries < 5; ++tries) {
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            return;
        }
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            outcome_ = errno == EWOULDBLOCK ? Outcome::Busy : Outcome::Unavailable;
            ::close(fd_);
            fd_ = -1;
            return;
        }
        struct stat held {};
        struct stat atPath {};
        if (::fstat(fd_, &held) == 0 && ::stat(path_.c_str(), &atPath) == 0 &&
            held.st_dev == atPath.st_dev && held.st_ino == atPath.st_ino) {
            outcome_ = Outcome::Held;
            return;
        }
        ::close(fd_);
        fd_ = -1;
    }
}

FileLock::~FileLock() {
    release();
}

FileLock::FileLock(FileLock&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      outcome_(std::exchange(other.outcome_, Outcome::Unavailable)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
        outcome_ = std::exchange(other.outcome_, Outcome::Unavailable);
    }
    return *this;
}

void FileLock::release() {
    if (fd_ >= 0) {
        // Removed while still held, so that no one else's lock file goes with it.
        ::unlink(path_.c_str());
        ::close(fd_);  // closing drops the lock
        fd_ = -1;
    }
}

}  // namespace quill
