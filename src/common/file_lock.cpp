#include "common/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include "common/native_path.h"

namespace quill {
namespace {

std::string lockPath(const std::string& gbkTarget) {
    const std::filesystem::path target(nativePath(gbkTarget));
    // Both names of one file (a link and its target) must meet on the same lock.
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(target, error);
    if (error) {
        resolved = target;
    }
    return (resolved.parent_path() / ("." + resolved.filename().string() + ".lock")).string();
}

}  // namespace

FileLock::FileLock(const std::string& gbkTarget) {
    fd_ = ::open(lockPath(gbkTarget).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        outcome_ = Outcome::Held;
        return;
    }
    outcome_ = errno == EWOULDBLOCK ? Outcome::Busy : Outcome::Unavailable;
    ::close(fd_);
    fd_ = -1;
}

FileLock::~FileLock() {
    release();
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      outcome_(std::exchange(other.outcome_, Outcome::Unavailable)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        outcome_ = std::exchange(other.outcome_, Outcome::Unavailable);
    }
    return *this;
}

void FileLock::release() {
    if (fd_ >= 0) {
        ::close(fd_);  // closing drops the lock
        fd_ = -1;
    }
}

}  // namespace quill
