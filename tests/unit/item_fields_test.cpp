/*
 * Checks how a gateway answer becomes an ItemRecord: first the small text transforms one by one,
 * then readItemFields on whole answers. A ReadItemFields test loads its XML into xml_, sets the
 * price, stock and output choices in options_ where it needs them, and passes both to
 * readItemFields through context(). Text is handled in GBK while the tests are written in UTF-8,
 * so Chinese text is converted on the way in and out. When a price rule leaves no positive price,
 * the call also returns a failure, and the record is filled all the same.
 */
#include "engine/item_fields.h"

#include <gtest/gtest.h>

#include "common/gbk_text.h"
#include "support/item_context_fixture.h"

namespace quill {
namespace {

TEST(ItemFieldTransforms, TitleLosesWhatTheImporterCannotTake) {
    struct Case {
        const char* title;
        const char* cleaned;
    };
    const Case cases[] = {
        {"A&amp;amp;B", "A B"},  // doubly escaped: one space remains
        {"it&apos;s &apos;x&apos;", "it's 'x'"},
        {"a*b|c<d>e.f?g", "a b c d e f g"},
        {"a/b\\c:\"d\"", "a/b\\c:\"d\""},
        {"连衣裙 2013", "连衣裙 2013"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cleanTitle(utf8ToGbk(c.title)), utf8ToGbk(c.cleaned)) << c.title;
    }
}

TEST(ItemFieldTransforms, Codes) {
    // The two versions use opposite numbers: the seller is 2 for Assistant4 and 1 for Assistant5,
    // and the buyer the other way round.
    EXPECT_EQ(freightPayerCode("seller", OutputVersion::Assistant4), "2");
    EXPECT_EQ(freightPayerCode("seller", OutputVersion::Assistant5), "1");
    EXPECT_EQ(freightPayerCode("buyer", OutputVersion::Assistant4), "1");
    EXPECT_EQ(freightPayerCode("buyer", OutputVersion::Assistant5), "2");
    EXPECT_EQ(freightPayerCode("", OutputVersion::Assistant4), "0");
    // The match is exact: a value that is not known, even one that differs only in case, passes
    // through unchanged.
    EXPECT_EQ(freightPayerCode("Seller", OutputVersion::Assistant4), "Seller");
    EXPECT_EQ(closedProps(""), ";");
    EXPECT_EQ(closedProps("1:2;3:4"), "1:2;3:4;");
    // A ";" is added even though the text already ends in one.
    EXPECT_EQ(closedProps("1:2;"), "1:2;;");
    EXPECT_EQ(closedProps(";1:2"), ";1:2") << "the only ';' is the first character";
    EXPECT_EQ(approveStatusCode(""), "100");
    EXPECT_EQ(approveStatusCode("onsale"), "200");
    EXPECT_EQ(approveStatusCode("instock"), "instock");
    EXPECT_EQ(warrantyFlag("true"), "1");
    // Only the exact lower-case "true" gives 1.
    EXPECT_EQ(warrantyFlag("True"), "0");
    EXPECT_EQ(warrantyFlag(""), "0");
}

class ReadItemFields : public test::ItemContextFixture {
  protected:
    // Takes the elements inside <item> and adds the envelope around them. A failed ASSERT here
    // leaves only this helper, and the calling test runs on.
    void loadAnswer(const std::string& itemXml) {
        ASSERT_TRUE(
            xml_.load("<?xml version=\"1.0\" encoding=\"utf-8\" ?><item_get_response><item>" +
                      itemXml + "</item></item_get_response>"));
    }
};

TEST_F(ReadItemFields, ReadsEveryFieldAndAdjustsSkus) {
    loadAnswer(
        "<title>新款&amp;amp;连衣裙*</title><cid>50010850</cid><seller_cids>,1,</seller_cids>"
        "<location><state>浙江</state><city>杭州</city></location><price>99.00</price>"
        "<num>30</num><valid_thru>7</valid_thru><freight_payer>seller</freight_payer>"
        "<ems_fee>20</ems_fee><express_fee>10</express_fee><post_fee>5</post_fee>"
        "<list_time>2013-06-01 10:00:00</list_time><props>1:2;3:4</props>"
        "<modified>m</modified><approve_status>onsale</approve_status>"
        "<has_warranty>true</has_warranty><input_pids>p</input_pids><input_str>s</input_str>"
        "<outer_id>o</outer_id><property_alias>1:2:红</property_alias>"
        "<skus><sku><price>10</price><quantity>1</quantity><outer_id>a</outer_id>"
        "<properties>1:1</properties></sku><sku><price>20</price><quantity>2</quantity>"
        "<outer_id>b</outer_id><properties>1:2</properties></sku></skus>");
    options_.update([](OptionsValues& v) {
        v.adjustPrice = true;
        v.pricePercent = "200";
        v.overrideStock = true;
        v.stockValue = "many";
        v.outputVersion = OutputVersion::Assistant4;
        // The replacement is given in GBK because it is applied to the GBK title.
        v.replacements[0] = {utf8ToGbk("连衣裙"), utf8ToGbk("长裙")};
    });
    ItemRecord r;
    readItemFields(context(), "40123", r);
    EXPECT_EQ(r.itemId, "40123");
    // The doubly escaped "&" and the "*" each become a space, and the replacement then swaps the
    // word between them, which leaves a space at the end.
    EXPECT_EQ(gbkToUtf8(r.title), "新款 长裙 ");
    EXPECT_EQ(gbkToUtf8(r.state + r.city), "浙江杭州");
    // 200 percent of 99.00 is 198, written without trailing zeros.
    EXPECT_EQ(r.price, "198");
    EXPECT_EQ(r.num, "30") << "the stock override leaves num alone";
    EXPECT_EQ(r.freight_payer, "2");
    EXPECT_EQ(r.props, "1:2;3:4;");
    EXPECT_EQ(r.approve_status, "200");
    EXPECT_EQ(r.has_warranty, "1");
    // Each SKU is written as price:quantity:outer_id:properties and closed by ";", with one more
    // ";" after the last. The stock value is copied as typed, so "many" appears although it is not
    // a number.
    EXPECT_EQ(r.skuList, "20:many:a:1:1;40:many:b:1:2;;");
    EXPECT_EQ(gbkToUtf8(r.property_alias), "1:2:红;");
    EXPECT_EQ(logText(),
              "2013年6月18日9时5分7秒线程：1  开始获取 第：2/3 个宝贝   基本信息！\r\n"
              "2013年6月18日9时5分7秒线程：1  获取成功 第：2/3 个宝贝   基本信息！\r\n");
}

TEST_F(ReadItemFields, SettingsTypedWithSpacesAroundCountAsTheirNumbers) {
    loadAnswer(
        "<price>10</price><skus><sku><price>20</price><quantity>2</quantity>"
        "<outer_id>a</outer_id><properties>1:1</properties></sku></skus>");
    options_.update([](OptionsValues& v) {
        v.adjustPrice = true;
        v.pricePercent = " 150 ";
        v.overrideStock = true;
        v.stockValue = utf8ToGbk("　50 ");  // a full-width space in front
    });
    ItemRecord r;
    readItemFields(context(), "1", r);
    // " 150 " counts as 150 percent: 10 becomes 15 and the SKU's 20 becomes 30.
    EXPECT_EQ(r.price, "15");
    EXPECT_EQ(r.skuList, "30:50:a:1:1;;");
}

TEST_F(ReadItemFields, ItemAndEverySkuPriceKeepTheDecimalsSet) {
    loadAnswer(
        "<price>139.84</price><skus><sku><price>484.37</price><quantity>2</quantity>"
        "<outer_id>a</outer_id><properties>1:1</properties></sku><sku><price>10.005</price>"
        "<quantity>3</quantity><outer_id>b</outer_id><properties>1:2</properties></sku></skus>");
    struct Case {
        const char* decimals;
        const char* price;
        const char* skuList;
    };
    // 95.5 percent of 139.84 is 133.5472, which gives 133.55, 133.5 or 134 for two, one or no
    // decimals. Rounding is done once, from the full product: going through 133.55 first would
    // give 133.6 for one decimal. In the same way 484.37 gives 462.57335 and 10.005 gives
    // 9.554775.
    const Case cases[] = {
        {"2", "133.55", "462.57:2:a:1:1;9.55:3:b:1:2;;"},
        {"", "133.55", "462.57:2:a:1:1;9.55:3:b:1:2;;"},  // empty keeps the fen
        {"1", "133.5", "462.6:2:a:1:1;9.6:3:b:1:2;;"},
        {"0", "134", "463:2:a:1:1;10:3:b:1:2;;"},
        {"4", "133.55", "462.57:2:a:1:1;9.55:3:b:1:2;;"},  // more than the fen is the fen
    };
    for (const Case& c : cases) {
        options_.update([&](OptionsValues& v) {
            v.adjustPrice = true;
            v.pricePercent = "95.5";
            v.priceDecimals = c.decimals;
        });
        ItemRecord r;
        readItemFields(context(), "1", r);
        EXPECT_EQ(r.price, c.price) << "decimals \"" << c.decimals << "\"";
        EXPECT_EQ(r.skuList, c.skuList) << "decimals \"" << c.decimals << "\"";
    }

    // Without the adjustment the gateway's prices stand, decimals and all.
    options_.update([](OptionsValues& v) { v.adjustPrice = false; });
    ItemRecord r;
    readItemFields(context(), "1", r);
    EXPECT_EQ(r.price, "139.84");
    EXPECT_EQ(r.skuList, "484.37:2:a:1:1;10.005:3:b:1:2;;");
}

TEST_F(ReadItemFields, AnswerWithoutFieldsGivesTheEmptyCodes) {
    xml_.load("");
    ItemRecord r;
    // The old content must be replaced and not added to, so that a record used before does not
    // carry SKUs over.
    r.skuList = "left over;";
    readItemFields(context(), "1", r);
    EXPECT_EQ(r.title, "");
    EXPECT_EQ(r.freight_payer, "0");
    EXPECT_EQ(r.props, ";");
    EXPECT_EQ(r.approve_status, "100");
    EXPECT_EQ(r.has_warranty, "0");
    EXPECT_EQ(r.skuList, ";");
    EXPECT_EQ(r.property_alias, ";");
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

// A price the rule takes to 0 or below fails the item, naming its own price first, else its
// first SKU in the answer's order.
TEST_F(ReadItemFields, APriceRuleGivingNoPriceFailsTheItem) {
    loadAnswer(
        "<price>30</price><skus><sku><price>8</price><quantity>2</quantity><outer_id>a</outer_id>"
        "<properties>1:1</properties></sku><sku><price>5</price><quantity>3</quantity>"
        "<outer_id>b</outer_id><properties>1:2</properties></sku></skus>");
    struct Case {
        const char* amount;
        const char* price;
        const char* skuList;
        const char* failure;  // UTF-8; empty: none
    };
    // The amount is added to the price, and the tail then makes the decimals .9, but only for a
    // price above 0: 30 - 4.5 = 25.5 becomes 25.9 and 5 - 4.5 = 0.5 becomes 0.9, while 5 - 5 stays
    // 0 and 8 - 9 stays -1. With -5 the first SKU still has 3.9, so the second is named; with -9
    // both fail and the first is named; with -30 the item's own price comes before both.
    const Case cases[] = {
        {"-4.5", "25.9", "3.9:2:a:1:1;0.9:3:b:1:2;;", ""},
        {"-5", "25.9", "3.9:2:a:1:1;0:3:b:1:2;;", "SKU价格 原价 5，调整后 0"},
        {"-9", "21.9", "-1:2:a:1:1;-4:3:b:1:2;;", "SKU价格 原价 8，调整后 -1"},
        {"-30", "0", "-22:2:a:1:1;-25:3:b:1:2;;", "宝贝价格 原价 30，调整后 0"},
    };
    for (const Case& c : cases) {
        options_.update([&](OptionsValues& v) {
            v.adjustPrice = true;
            v.pricePercent = "100";
            v.priceDecimals = "2";
            v.priceAmount = c.amount;
            v.priceTail = PriceTail::Nine;
        });
        ItemRecord r;
        const std::optional<ItemFailure> failure = readItemFields(context(), "1", r);
        // Checked before the failure, because the adjusted prices are in the record whether or not
        // the item fails.
        EXPECT_EQ(r.price, c.price) << c.amount;
        EXPECT_EQ(r.skuList, c.skuList) << c.amount;
        if (*c.failure == '\0') {
            EXPECT_FALSE(failure) << c.amount;
            continue;
        }
        // Has to be an ASSERT, since the lines below read the failure through the optional.
        ASSERT_TRUE(failure) << c.amount;
        EXPECT_EQ(failure->cause, FailureCause::PriceNotPositive);
        EXPECT_EQ(gbkToUtf8(failure->subject + " " + failure->detail), c.failure);
        // The cause must also reach the text shown to the user, so the reason line is searched for
        // its wording.
        EXPECT_NE(
            gbkToUtf8(failureReasonLine(*failure, "2/3")).find("价格规则得出的价格不大于0：原价"),
            std::string::npos);
    }
}

}  // namespace
}  // namespace quill
