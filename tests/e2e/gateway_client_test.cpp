// The client's signed addresses and credential loading, against the sandbox's own checks.

#include <gtest/gtest.h>

#include "common/clock.h"
#include "gateway/credential_loader.h"
#include "gateway/item_get.h"
#include "support/sandbox_process.h"
#include "support/temp_folder.h"
#include "web/http_fetch.h"
#include "web/xml_document.h"

namespace quill {
namespace {

// Checks signed item addresses and the loading of credentials against a sandbox that plays both
// the gateway and the vendor's server. The signing tests build an address, fetch it, and reduce
// the answer to a short text, so a refusal is compared by its code and message. The loading test
// compares the entries with the sandbox's own list, then reads a local file instead.
const std::string kItem = "41000000001";

class GatewayClient : public ::testing::Test {
  protected:
    // The gateway's answer to one signed call: "" for an item answer, "CODE MSG" for an error
    // answer, "no answer" for anything else.
    std::string errorFor(const std::string& address) {
        XmlDocument xml;
        xml.load(httpFetch(address));
        // A title that is not empty is what counts as an item answer; without one, the error code
        // decides between a refusal and no usable answer.
        if (!xml.textAt("item_get_response/item/title").empty()) {
            return "";
        }
        const std::string code = xml.textAt("error_response/code");
        const std::string msg = xml.textAt("error_response/msg");
        return code.empty() ? "no answer" : code + " " + msg;
    }

    test::SandboxProcess& sandbox() { return sandbox_; }
    test::SandboxProcess sandbox_;
};

TEST_F(GatewayClient, EveryCredentialSignsAcceptedCalls) {
    const auto credentials = sandbox().credentials();
    ASSERT_EQ(credentials.size(), 3u);
    for (const auto& c : credentials) {
        EXPECT_EQ(errorFor(itemGetAddress(kItem, c.appKey, c.appSecret, sandbox().gateway())), "")
            << c.appKey;
    }
}

TEST_F(GatewayClient, WrongSecretStaleTimeAndMissingIdAreRefusedWithTheirCodes) {
    const auto c = sandbox().credentials().front();
    // The key stays a known one and only the secret differs, so the refusal is about the
    // signature.
    EXPECT_EQ(errorFor(itemGetAddress(kItem, c.appKey, c.appSecret + "x", sandbox().gateway())),
              "25 Invalid Signature");
    // The secret is right here and in the next call, so the signature passes and the id itself is
    // what gets refused.
    EXPECT_EQ(errorFor(itemGetAddress("", c.appKey, c.appSecret, sandbox().gateway())),
              "40 Missing Required Arguments:num_iid");
    EXPECT_EQ(errorFor(itemGetAddress("999", c.appKey, c.appSecret, sandbox().gateway())),
              "41 Invalid Arguments:num_iid");
    // The replaced clock stays in force until the test ends, so this case comes last; the calls
    // above need the present time to be accepted.
    FixedClock yesterday({2013, 6, 18, 9, 5, 7});
    ScopedClock scoped(yesterday);
    EXPECT_EQ(errorFor(itemGetAddress(kItem, c.appKey, c.appSecret, sandbox().gateway())),
              "31 Invalid Timestamp");
}

TEST_F(GatewayClient, CredentialsLoadInOrderFromTheVendorOrFromTheProgramFolder) {
    const auto expected = sandbox().credentials();
    Endpoints vendor;
    vendor.vendorServerBase = sandbox().vendorBase();
    // The program folder does not exist, so these entries can have come only from the vendor's
    // address.
    const CredentialLoad fetched = loadCredentials(vendor, "/nonexistent");
    EXPECT_TRUE(fetched.source.ends_with("/vrenqo_api//app2.xml")) << fetched.source;
    ASSERT_EQ(fetched.entries.size(), expected.size());
    // The order matters as well as the content, so entries are compared by position.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(fetched.entries[i].appKey, expected[i].appKey);
        EXPECT_EQ(fetched.entries[i].appSecret, expected[i].appSecret);
    }

    test::TempFolder home;
    home.write(
        "options/app2.xml",
        "<apps><a appkey=\"1\" appsecret=\"s1\"/><b appkey=\"2\"/><c appsecret=\"s3\"/></apps>");
    // With the endpoints left at their defaults, the entries come from options/app2.xml in the
    // program folder.
    const CredentialLoad local = loadCredentials(Endpoints{}, home.path());
    ASSERT_EQ(local.entries.size(), 1u) << "entries without a key or a secret are left out";
    EXPECT_EQ(local.entries[0].appKey, "1");
    // The entry b has no secret and c has no key; both are counted here, and only a is loaded.
    EXPECT_EQ(local.incomplete, 2);

    home.write("options/app2.xml", "<apps></apps>");
    EXPECT_TRUE(loadCredentials(Endpoints{}, home.path()).entries.empty());
    ASSERT_TRUE(sandbox().setFaults("vendor_empty=1"));
    // An empty answer from the vendor gives an empty list, just as the empty local file does.
    EXPECT_TRUE(loadCredentials(vendor, "/nonexistent").entries.empty());
    ASSERT_TRUE(sandbox().setFaults("reset=1"));
}

}  // namespace
}  // namespace quill
