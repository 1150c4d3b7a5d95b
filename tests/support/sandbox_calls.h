#pragma once
// Calls to the sandbox marketplace's gateway signed by a signer of the tests' own, independent
// of the client's, and the fixture of the sandbox's own tests.

#include <gtest/gtest.h>
#include <httplib.h>

#include <ctime>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "common/md5_text.h"
#include "support/sandbox_process.h"

namespace quill::test {

inline const std::string kFields =
    "prop_img.url,prop_img.properties,item_img.url,desc,title,cid,price,num,post_fee,input_str,"
    "input_pids,seller_cids,props,input_pids,input_str,property_alias,sku,outer_id,approve_status,"
    "has_discount,has_invoice,has_warranty,has_showcase,valid_thru,list_time,modified,delist_time,"
    "postage_id,location,freight_payer,post_fee,express_fee,ems_fee,has_warranty ";

inline std::string localTimestamp(int offsetSeconds = 0) {
    const std::time_t t = std::time(nullptr) + offsetSeconds;
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

// A signer of its own, independent of the client's: sorted names, secret around the pairs.
using Params = std::map<std::string, std::string>;

inline Params itemCall(const std::string& appKey, const std::string& numIid) {
    return {{"app_key", appKey},
            {"fields", kFields},
            {"format", "xml"},
            {"method", "taobao.item.get"},
            {"num_iid", numIid},
            {"sign_method", "md5"},
            {"timestamp", localTimestamp()},
            {"v", "2.0"}};
}

inline std::string signOf(const Params& params, const std::string& secret) {
    std::string text = secret;
    for (const auto& [name, value] : params) {
        text += name + value;
    }
    return md5TextUpper(text + secret);
}

// The query as the client sends it: values raw except spaces, which go as %20.
inline std::string queryOf(const Params& params, const std::string& sign) {
    std::string query;
    for (const auto& [name, value] : params) {
        query += (query.empty() ? "" : "&") + name + "=" +
                 std::regex_replace(value, std::regex(" "), "%20");
    }
    return query + "&sign=" + sign;
}
inline std::string errorCode(const std::string& body) {
    static const std::regex code("<error_response><code>(\\d+)</code><msg>([^<]+)</msg>");
    std::smatch m;
    return std::regex_search(body, m, code) ? std::string(m[1]) : std::string("none");
}

struct RawReply {
    int status = 0;  // 0 when no whole answer came within the time-out
    std::string type;
    std::string body;
};

// SandboxProcess::get with the content type: a page in place of XML is told by it.
inline RawReply getRaw(const std::string& address, int timeoutSeconds) {
    const std::size_t path = address.find('/', std::string_view("http://").size());
    httplib::Client client(address.substr(0, path));
    client.set_url_encode(false);
    client.set_connection_timeout(timeoutSeconds);
    client.set_read_timeout(timeoutSeconds);
    const auto result = client.Get(address.substr(path));
    if (!result) {
        return {};
    }
    return {result->status, result->get_header_value("Content-Type"), result->body};
}

class SandboxTest : public ::testing::Test {
  protected:
    SandboxReply call(const Params& params, const std::string& secret, int timeoutSeconds = 10) {
        return SandboxProcess::get(sandbox.gateway() + queryOf(params, signOf(params, secret)),
                                   timeoutSeconds);
    }

    SandboxProcess sandbox;
    std::vector<SandboxCredential> pairs = sandbox.credentials();
};

}  // namespace quill::test
