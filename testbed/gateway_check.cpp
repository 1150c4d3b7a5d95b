/*
 * Decides whether a call passes the gateway, as a chain of tests that stops at the first refusal.
 * checkGatewayCall reads the decoded pairs, fills appKey, numIid and fields as it reaches them,
 * and leaves error empty when the call gets through. On the way parseTimestamp turns the stamp
 * into a time to compare with the clock passed in, and signatureOf recomputes the signature from
 * the same pairs. The order of the tests fixes which code a call with several faults receives.
 */
#include "gateway_check.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <set>

#include "common/md5_text.h"

namespace quill::sandbox {
namespace {

GatewayError error(int code, std::string msg, std::string subCode = {}, std::string subMsg = {}) {
    return GatewayError{code, std::move(msg), std::move(subCode), std::move(subMsg)};
}

// Empty text fails, and so does a sign or a space, which keeps atoi in parseTimestamp from taking
// "+5" or " 5" for a number.
bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string signatureOf(const QueryPairs& params, std::string_view secret) {
    std::vector<const std::pair<std::string, std::string>*> signed_;
    for (const auto& pair : params) {
        if (pair.first != "sign" && !pair.first.empty() && !pair.second.empty()) {
            signed_.push_back(&pair);
        }
    }
    // With secret S and the pairs b=2, a=1, c= and sign=X, the hashed text is Sa1b2S. The sort
    // moves pointers only, so params keeps its order.
    std::stable_sort(signed_.begin(), signed_.end(),
                     [](const auto* a, const auto* b) { return a->first < b->first; });
    std::string text(secret);
    for (const auto* pair : signed_) {
        text += pair->first;
        text += pair->second;
    }
    text += secret;
    return md5TextUpper(text);
}

std::optional<std::time_t> parseTimestamp(std::string_view text) {
    // Positions of the separators in "2013-05-06 07:08:09".
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    // Gives -1 for a part that is not all digits. The range tests below then refuse it, the year
    // as -1901 and the month as -2.
    const auto number = [&](std::size_t from, std::size_t length) {
        const std::string_view part = text.substr(from, length);
        return allDigits(part) ? std::atoi(std::string(part).c_str()) : -1;
    };
    std::tm tm{};
    // The tm fields count years from 1900 and months from 0: 2013-05 becomes 113 and 4.
    tm.tm_year = number(0, 4) - 1900;
    tm.tm_mon = number(5, 2) - 1;
    tm.tm_mday = number(8, 2);
    tm.tm_hour = number(11, 2);
    tm.tm_min = number(14, 2);
    tm.tm_sec = number(17, 2);
    // A negative value has mktime work out for itself whether summer time applies on that date.
    tm.tm_isdst = -1;
    if (tm.tm_year < 0 || tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 ||
        tm.tm_hour < 0 || tm.tm_hour > 23 || tm.tm_min < 0 || tm.tm_min > 59 || tm.tm_sec < 0 ||
        tm.tm_sec > 60) {
        return std::nullopt;
    }
    // mktime re-reads the time zone on every call, under a lock of the C library's own that
    // the thread checker cannot see: serialise the calls here.
    static std::mutex mktimeMutex;
    std::time_t time;
    {
        std::lock_guard lock(mktimeMutex);
        time = std::mktime(&tm);
    }
    // The result -1 is mktime's failure mark, so the one second before the epoch is refused with
    // it.
    if (time == static_cast<std::time_t>(-1)) {
        return std::nullopt;
    }
    return time;
}

CheckedCall checkGatewayCall(const QueryPairs& params, const std::vector<Credential>& credentials,
                             std::time_t now, int windowSeconds) {
    CheckedCall call;
    // The views point into params, which outlives the set. Refusing repeated names first means
    // that each lookup below has one candidate, the same value that the signature covers.
    std::set<std::string_view> seen;
    for (const auto& [name, value] : params) {
        if (!seen.insert(name).second) {
            call.error = error(41, "Invalid Arguments:" + name, "isv.invalid-parameter:" + name,
                               "duplicate parameter");
            return call;
        }
    }
    const auto value = [&](std::string_view name) {
        const std::string* found = findValue(params, name);
        return found ? *found : std::string{};
    };

    const std::string method = value("method");
    if (method.empty()) {
        call.error = error(21, "Missing Method");
        return call;
    }
    if (method != "taobao.item.get") {
        call.error = error(22, "Invalid Method");
        return call;
    }
    call.appKey = value("app_key");
    if (call.appKey.empty()) {
        call.error = error(28, "Missing App Key");
        return call;
    }
    const auto credential =
        std::find_if(credentials.begin(), credentials.end(),
                     [&](const Credential& c) { return c.appKey == call.appKey; });
    if (credential == credentials.end()) {
        call.error = error(29, "Invalid App Key");
        return call;
    }
    const std::string timestamp = value("timestamp");
    if (timestamp.empty()) {
        call.error = error(30, "Missing Timestamp");
        return call;
    }
    const auto time = parseTimestamp(timestamp);
    // A difference of exactly windowSeconds still passes: with 600, a stamp 600 seconds off is
    // accepted and one 601 off is refused. This comes before the signature test, so a stale call
    // gets 31 even when its sign is wrong as well.
    if (!time || std::abs(static_cast<long long>(*time - now)) > windowSeconds) {
        call.error = platformRefusal(31);
        return call;
    }
    const std::string sign = value("sign");
    if (sign.empty()) {
        call.error = error(24, "Missing Signature");
        return call;
    }
    const std::string signMethod = value("sign_method");
    // An absent or empty sign_method counts as md5, the one method signatureOf computes.
    if (!signMethod.empty() && signMethod != "md5") {
        call.error =
            error(25, "Invalid Signature", "isv.invalid-sign-method", "unsupported sign_method");
        return call;
    }
    // The comparison is exact, so a correct digest in lower case is refused.
    if (sign != signatureOf(params, credential->appSecret)) {
        call.error = error(25, "Invalid Signature");
        return call;
    }
    const std::string version = value("v");
    if (version.empty()) {
        call.error = error(32, "Missing Version");
        return call;
    }
    if (version != "2.0") {
        call.error = error(34, "Unsupported Version");
        return call;
    }
    const std::string format = value("format");
    if (!format.empty() && format != "xml") {
        call.error = error(23, "Invalid Format");
        return call;
    }
    call.numIid = value("num_iid");
    if (call.numIid.empty()) {
        call.error = error(40, "Missing Required Arguments:num_iid",
                           "isv.missing-parameter:num_iid", "num_iid is required");
        return call;
    }
    if (!allDigits(call.numIid)) {
        call.error = error(41, "Invalid Arguments:num_iid", "isv.invalid-parameter:num_iid",
                           "num_iid must be a number");
        return call;
    }
    call.fields = value("fields");
    if (call.fields.empty()) {
        call.error = error(40, "Missing Required Arguments:fields", "isv.missing-parameter:fields",
                           "fields is required");
        return call;
    }
    return call;
}

}  // namespace quill::sandbox
