#pragma once
// The process-wide cookie store behind HttpFetch's automatic cookie handling: unless a call
// switches it off (its own cookies without storeCookies), a call sends the stored cookies
// that match its address and keeps the cookies its answer sets. ScriptedHttpFetch and
// UrlRead never use it.

#include <string>
#include <vector>

namespace quill {

// Forgets every stored cookie.
void clearCookieStore();

// The stored cookies, one line each in the Netscape cookie-file form: domain, subdomains
// flag, path, secure flag, expiry, name and value, separated by tabs.
std::vector<std::string> storedCookies();

}  // namespace quill
