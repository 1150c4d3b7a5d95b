/*
 * Keeps one libcurl share handle for the process, through which separate easy handles see the same
 * cookies. cookieShare makes it on first use; useCookieStore attaches a transfer's handle to it,
 * while reading and clearing go through a short-lived handle from handleOnStore. When libcurl is
 * not ready there is no share, so clearing does nothing and reading gives an empty list.
 */
#include "web/cookie_store.h"

#include <array>
#include <mutex>

#include "web/curl_session.h"

namespace quill {
namespace {

// libcurl holds this object's address for its lock callbacks, so the object must stay in place
// while the share is in use.
class CookieShare {
  public:
    CookieShare() : share_(curl_share_init()) {
        if (share_ == nullptr) {
            return;
        }
        curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CookieShare::lock);
        curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CookieShare::unlock);
        curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    }
    CURLSH* get() const { return share_; }

  private:
    // The access kind is ignored: readers take the mutex exclusively too.
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        static_cast<CookieShare*>(self)->locks_[slot(data)].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self) {
        static_cast<CookieShare*>(self)->locks_[slot(data)].unlock();
    }
    // Locking and unlocking both map through here, so an out-of-range value still unlocks the
    // mutex it locked.
    static std::size_t slot(curl_lock_data data) {
        const auto index = static_cast<std::size_t>(data);
        return index < CURL_LOCK_DATA_LAST ? index : 0;
    }

    CURLSH* share_;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
};

// Made on first use and never destroyed: a worker of an abandoned run may still hold a
// handle on it while the program ends.
CURLSH* cookieShare() {
    if (!curl::ready()) {
        return nullptr;
    }
    // A failed curl_share_init is kept as well: later calls get null and do not try again.
    static CookieShare* const share = new CookieShare;
    return share->get();
}

// An easy handle on the store, for reading or clearing it.
curl::Easy handleOnStore() {
    CURLSH* share = cookieShare();
    if (share == nullptr) {
        return nullptr;
    }
    curl::Easy easy(curl_easy_init());
    if (easy) {
        curl_easy_setopt(easy.get(), CURLOPT_SHARE, share);
        curl_easy_setopt(easy.get(), CURLOPT_COOKIEFILE, "");
    }
    return easy;
}

}  // namespace

void clearCookieStore() {
    if (curl::Easy easy = handleOnStore()) {
        curl_easy_setopt(easy.get(), CURLOPT_COOKIELIST, "ALL");
    }
}

std::vector<std::string> storedCookies() {
    std::vector<std::string> lines;
    curl::Easy easy = handleOnStore();
    if (!easy) {
        return lines;
    }
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(easy.get(), CURLINFO_COOKIELIST, &list) != CURLE_OK) {
        return lines;
    }
    for (curl_slist* item = list; item != nullptr; item = item->next) {
        lines.emplace_back(item->data);
    }
    curl_slist_free_all(list);
    return lines;
}

namespace curl {

void useCookieStore(CURL* easy) {
    // Without a share the handle still handles cookies, but keeps them to itself.
    if (CURLSH* share = cookieShare()) {
        curl_easy_setopt(easy, CURLOPT_SHARE, share);
    }
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
}

}  // namespace curl
}  // namespace quill
