#pragma once
// The app key / app secret pairs that sign gateway calls, loaded once at start-up. The
// workers share currentIndex, the entry that last gave a good answer; it is read and written
// whole, without a lock.

#include <atomic>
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
    explicit CredentialPool(std::vector<AppCredential> entries) : entries_(std::move(entries)) {}

    int size() const { return static_cast<int>(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    // Entry by number, 1 to size().
    const AppCredential& entry(int number) const { return entries_[number - 1]; }

    int currentIndex() const { return currentIndex_.load(std::memory_order_relaxed); }
    void setCurrentIndex(int number) { currentIndex_.store(number, std::memory_order_relaxed); }

  private:
    std::vector<AppCredential> entries_;
    std::atomic<int> currentIndex_{1};
};

// Reads a credential list document: one entry per child of the root, by position, from the
// attributes appkey and appsecret (a missing one reads empty). Nothing for a document that
// is not readable or whose root has no children.
std::vector<AppCredential> parseCredentialList(std::string_view document);

}  // namespace quill
