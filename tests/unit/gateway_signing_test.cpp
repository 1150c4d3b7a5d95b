#include <gtest/gtest.h>

#include <string>

#include "common/clock.h"
#include "common/md5_text.h"
#include "gateway/item_get.h"
#include "gateway/top_request.h"

namespace quill {
namespace {

const std::string kGateway = "http://gw.example.test/router/rest?";

class GatewaySigning : public ::testing::Test {
  protected:
    FixedClock clock_{{2013, 5, 6, 7, 8, 9}};
    ScopedClock scoped_{clock_};
};

TEST_F(GatewaySigning, FieldListIsSentExactly) {
    EXPECT_EQ(kItemGetFields.size(), 352u);
    EXPECT_TRUE(kItemGetFields.ends_with("has_warranty "));
}

TEST_F(GatewaySigning, ItemCallSignsTheSortedEntriesBetweenTwoSecrets) {
    TopRequest request;
    request.appKey = "12345";
    request.appSecret = "secretXYZ";
    request.method = "taobao.item.get";
    request.parameters = {{"fields", std::string(kItemGetFields)}, {"num_iid", "40123456789"}};
    const auto entries = signedEntries(request, clock_.now());
    EXPECT_EQ(stringToSign(entries, request.appSecret),
              "secretXYZapp_key12345fields" + std::string(kItemGetFields) +
                  "formatxmlmethodtaobao.item.getnum_iid40123456789sign_methodmd5"
                  "timestamp2013-05-06 07:08:09v2.0secretXYZ");
}

TEST_F(GatewaySigning, AddressCarriesNinePairsUnescapedWithTheSignatureLast) {
    const std::string address = itemGetAddress("40123456789", "12345", "secretXYZ", kGateway);
    EXPECT_EQ(address, kGateway + "app_key=12345&fields=" + std::string(kItemGetFields) +
                           "&format=xml&method=taobao.item.get&num_iid=40123456789"
                           "&sign_method=md5&timestamp=2013-05-06 07:08:09&v=2.0"
                           // Computed independently with md5sum over the string to sign.
                           "&sign=20BE75B24AEDC824E82FB07F48B25D23");
    EXPECT_EQ(itemGetAddress("40123456789", "12345", "secretXYZ", kGateway), address)
        << "the same second gives the same address";
}

TEST_F(GatewaySigning, AValueCannotAddParametersToTheCall) {
    const std::string id = "1&method=taobao.other#x+y%z";
    const std::string address = itemGetAddress(id, "12345", "secretXYZ", kGateway);
    EXPECT_NE(address.find("&num_iid=1%26method%3Dtaobao.other%23x%2By%25z&"), std::string::npos)
        << address;
    EXPECT_EQ(address.find("method=taobao.other"), std::string::npos);
    // The signature is over the value as it is, which the gateway gets back by decoding.
    TopRequest request;
    request.appKey = "12345";
    request.appSecret = "secretXYZ";
    request.method = "taobao.item.get";
    request.parameters = {{"fields", std::string(kItemGetFields)}, {"num_iid", id}};
    EXPECT_TRUE(address.ends_with(
        "&sign=" + md5TextUpper(stringToSign(signedEntries(request, clock_.now()), "secretXYZ"))));
}

TEST_F(GatewaySigning, EmptyKeyOrSecretGivesNoAddress) {
    EXPECT_EQ(itemGetAddress("1", "", "s", kGateway), "");
    EXPECT_EQ(itemGetAddress("1", "k", "", kGateway), "");
}

TEST_F(GatewaySigning, EmptyNamesAndValuesAreNeitherSignedNorSent) {
    const std::string address = itemGetAddress("", "k", "s", kGateway);
    EXPECT_EQ(address.find("num_iid"), std::string::npos);
    EXPECT_EQ(address.find("session"), std::string::npos);

    TopRequest request;
    request.appKey = "k";
    request.method = "m";
    request.parameters = {{"", "x"}, {"b", ""}, {"a&b", "1=2"}};
    const auto entries = signedEntries(request, clock_.now());
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front(), (TopParameter{"a&b", "1=2"})) << "not escaped";
    for (const auto& [name, value] : entries) {
        EXPECT_FALSE(name.empty() || value.empty()) << name;
    }
}

TEST_F(GatewaySigning, NamesSortBytewiseWithPrefixesFirst) {
    TopRequest request;
    request.appKey = "k";
    request.method = "m";
    request.parameters = {{"zz", "1"}, {"\xB1\xA6", "2"}, {"app", "3"}, {"Z", "4"}};
    std::string order;
    for (const auto& entry : signedEntries(request, clock_.now())) {
        order += entry.first + " ";
    }
    EXPECT_EQ(order, "Z app app_key format method sign_method timestamp v zz \xB1\xA6 ");
}

TEST(GatewayTimestamp, PadsEverythingButTheYear) {
    EXPECT_EQ(gatewayTimestamp({2013, 12, 31, 23, 5, 0}), "2013-12-31 23:05:00");
    EXPECT_EQ(gatewayTimestamp({2013, 1, 2, 1, 2, 3}), "2013-01-02 01:02:03");
}

}  // namespace
}  // namespace quill
