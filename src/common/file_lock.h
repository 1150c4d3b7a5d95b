#pragma once
// One writer per file across processes: an advisory lock on a hidden file beside the target
// (".NAME.lock"), held while the writer works and removed when it lets go. The operating
// system drops the lock when the process ends, crash or not, so a file a crash leaves behind
// holds nothing.

#include <string>

namespace quill {

class FileLock {
  public:
    enum class Outcome {
        Held,         // this object holds the lock
        Busy,         // another writer holds it
        Unavailable,  // no lock file could be made (a read-only folder): the write itself will tell
    };

    FileLock() = default;
    explicit FileLock(const std::string& gbkTarget);
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    Outcome outcome() const { return outcome_; }
    bool busy() const { return outcome_ == Outcome::Busy; }
    // Lets go early; the destructor does it otherwise.
    void release();

  private:
    std::string path_;  // of the lock file
    int fd_ = -1;
    Outcome outcome_ = Outcome::Unavailable;
};

}  // namespace quill
