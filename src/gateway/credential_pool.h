#pragma once
// The app key / app secret pairs that sign gateway calls, loaded once at start-up. The
// workers share currentIndex, the entry that last gave a good answer, and the marks of the
// entries the gateway refused for good; each is read and written whole, without a lock.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quill {

struct AppCredential {
    std::string appKey;
    std::string appSecret;  // only ever mixed into signatures: never logged, shown or stored
};

class CredentialPool {
  public:
    CredentialPool() = default;
    explicit CredentialPool(std::vector<AppCredential> entries)
        : entries_(std::move(entries)),
          unusable_(std::make_unique<std::atomic<bool>[]>(entries_.size())) {}

    int size() const { return static_cast<int>(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    // Entry by number, 1 to size().
    const AppCredential& entry(int number) const { return entries_[number - 1]; }

    int currentIndex() const { return currentIndex_.load(std::memory_order_relaxed); }
    void setCurrentIndex(int number) { currentIndex_.store(number, std::memory_order_relaxed); }

    // An entry the gateway refused with an error that waiting cannot clear stays out of use
    // for the rest of the program's life. True for the call that marked it.
    bool markUnusable(int number) { return !unusable_[number - 1].exchange(true); }
    bool usable(int number) const { return !unusable_[number - 1].load(); }
    // The first usable entry after number, going round; 0 when none is left.
    int nextUsable(int number) const;
    // The usable entry with the highest number; 0 when none is left.
    int lastUsable() const;

  private:
    std::vector<AppCredential> entries_;
    std::unique_ptr<std::atomic<bool>[]> unusable_;
    std::atomic<int> currentIndex_{1};
};

struct CredentialList {
    std::vector<AppCredential> entries;
    int incomplete = 0;  // entries left out for a blank key or secret
};

// Reads a credential list document: one entry per child of the root, by position, from the
// attributes appkey and appsecret. An entry whose key or secret is missing or blank is left
// out (it could only sign calls the gateway refuses) and counted. Nothing for a document
// that is not readable or whose root has no children.
CredentialList parseCredentialList(std::string_view document);

}  // namespace quill
