/*
 * Checks the CSV rows for output versions 4 and 5 in two ways. Ordinary values are compared byte
 * for byte with rows that markerRow4 and markerRow5 assemble from the same ItemRecord; headers and
 * difficult values go through a CSV reader, which shows the column counts and what the fields read
 * back as. Each test starts from sampleRecord, whose Chinese text is GBK like the rows. The
 * description comes in with its quotes already doubled, and the expected values depend on that.
 */
#include "engine/csv_row.h"

#include <gtest/gtest.h>

#include "common/gbk_search.h"
#include "common/gbk_text.h"
#include "support/csv_reader.h"

namespace quill {
namespace {

ItemRecord sampleRecord() {
    ItemRecord r;
    r.itemId = "40123";
    r.title = utf8ToGbk("女装 连衣裙 2013新款");
    r.cid = "50010850";
    r.seller_cids = ",123,";
    r.state = utf8ToGbk("浙江");
    r.city = utf8ToGbk("杭州");
    r.price = "118.8";
    r.num = "30";
    r.valid_thru = "7";
    r.freight_payer = "2";
    // The three fees differ, so a row that swaps two of these columns fails the exact comparison.
    r.ems_fee = "20.00";
    r.express_fee = "10.00";
    r.post_fee = "5.00";
    r.list_time = "2013-06-01 10:00:00";
    r.props = "20000:1;";
    r.modified = "2013-06-02 11:00:00";
    r.approve_status = "200";
    r.has_warranty = "1";
    r.skuList = "99:5::1627207:28320;;";
    r.input_pids = "";
    r.input_str = "";
    r.outer_id = "A1";
    r.property_alias = ";";
    // Quotes are doubled here as cleanDescription leaves them; the row must wrap this value
    // without doubling them again.
    r.desc = utf8ToGbk("<p>好，<img src=\"\"x.jpg\"\"></p>");
    r.pictureList = "0123456789abcdef0123456789abcdef:0:0:|;";
    return r;
}

// The rows exactly as the format's pieces put them, with "|*|" standing for a quote.
std::string markerRow4(const ItemRecord& r, const std::string& host) {
    // An empty quoted field is two markers side by side. A ";" is added after property_alias, so
    // the sample's ";" becomes ";;" in column 41, counting from 0.
    std::string row =
        "|*|" + r.title + "|*|," + r.cid + ",|*|" + r.seller_cids + "|*|,0,|*|" + r.state +
        "|*|,|*|" + r.city + "|*|,|*|b|*|," + r.price + ",0," + r.num + "," + r.valid_thru + "," +
        r.freight_payer + "," + r.post_fee + "," + r.ems_fee + "," + r.express_fee + ",,,0," +
        r.has_warranty + ",1,0,1,|*|" + r.list_time + "|*|,,|*|" + r.desc + "|*|,,|*|" + r.props +
        "|*|,,,0,0,|*|" + r.modified + "|*|," + r.approve_status + ",,0,|*|" + r.pictureList +
        "|*|,|*||*|,|*|" + r.skuList + "|*|,|*|" + r.input_pids + "|*|,|*|" + r.input_str +
        "|*|,|*|" + r.outer_id + "|*|,|*|" + r.property_alias + ";|*|,0,|*|" + r.itemId + "|*|," +
        r.itemId + ",|*|http://" + host + "/item.htm?id=" + r.itemId + "&|*|\r\n";
    // The replacement runs over the finished row, so a value that itself held "|*|" would gain a
    // quote. This helper therefore suits ordinary values only.
    return replaceAll(row, "|*|", "\"");
}

std::string markerRow5(const ItemRecord& r) {
    // Unlike version 4, column 3 is 1, property_alias gets no extra ";" and there is no link. The
    // comma before the line end makes an empty 44th column.
    std::string row = "|*|" + r.title + "|*|," + r.cid + ",|*|" + r.seller_cids + "|*|,1,|*|" +
                      r.state + "|*|,|*|" + r.city + "|*|,|*|b|*|," + r.price + ",0," + r.num +
                      "," + r.valid_thru + "," + r.freight_payer + "," + r.post_fee + "," +
                      r.ems_fee + "," + r.express_fee + ",0," + r.has_warranty + ",1,0,|*|" +
                      r.list_time + "|*|,|*|" + r.desc + "|*|,|*|" + r.props + "|*|,0,0,|*|" +
                      r.modified + "|*|," + r.approve_status + ",,0,|*|" + r.pictureList +
                      "|*|,|*||*|,|*|" + r.skuList + "|*|,|*|" + r.input_pids + "|*|,|*|" +
                      r.input_str + "|*|,|*|" + r.outer_id + "|*|,|*|" + r.property_alias +
                      "|*|,0," + r.itemId + ",0,2,,1,0,0,\r\n";
    return replaceAll(row, "|*|", "\"");
}

TEST(CsvRow, OrdinaryValuesGiveTheFormatsExactBytes) {
    const ItemRecord r = sampleRecord();
    EXPECT_EQ(csvRow4(r, "detail.tmall.com"), markerRow4(r, "detail.tmall.com"));
    EXPECT_EQ(csvRow5(r), markerRow5(r));
}

TEST(CsvRow, RowsHaveAsManyColumnsAsTheirHeaders) {
    const ItemRecord r = sampleRecord();
    struct Case {
        int version;
        std::string row;
        std::size_t headerLines;
        std::size_t columns;
    };
    // headerLines counts the records before the data row: one for version 4, three for version 5.
    const Case cases[] = {{4, csvRow4(r, "h"), 1, 46}, {5, csvRow5(r), 3, 44}};
    for (const Case& c : cases) {
        const auto records = test::readCsv(csvHeader(outputVersionOf(c.version)) + c.row);
        ASSERT_EQ(records.size(), c.headerLines + 1) << c.version;
        // Header records are counted too, so a column added to the row alone, or to the header
        // alone, fails here.
        for (const auto& record : records) {
            EXPECT_EQ(record.size(), c.columns) << c.version;
        }
        const auto& row = records.back();
        EXPECT_EQ(row[0], r.title);
        // The doubled quotes read back as single ones; had the row doubled them again, the reader
        // would still give pairs.
        EXPECT_EQ(row[c.version == 4 ? 24 : 20], utf8ToGbk("<p>好，<img src=\"x.jpg\"></p>"));
        EXPECT_EQ(row[c.version == 4 ? 41 : 34], c.version == 4 ? ";;" : ";");
    }
    EXPECT_TRUE(csvHeader(OutputVersion::Assistant4).ends_with(utf8ToGbk("宝贝链接 \r\n")));
    EXPECT_TRUE(csvHeader(OutputVersion::Assistant5)
                    .starts_with("version 1.00" + std::string(43, ',') + "\r\n"));
}

TEST(CsvRow, QuotesMarkersAndCommasInValuesKeepTheRowWhole) {
    ItemRecord r = sampleRecord();
    // This title holds the very marker the helpers above replace, so the row is checked through
    // the reader instead. Its quotes are single, so the row has to double them itself.
    r.title = "say \"hi\" |*| now";
    r.outer_id = "x\"y";
    // Price and num stand unquoted in an ordinary row; a comma or line break in them must not
    // split the field or the record.
    r.price = "1,5";
    r.num = "3\r\n4";
    r.desc = "a |*| b \"\"q\"\"";
    for (int version : {4, 5}) {
        const std::string row = version == 4 ? csvRow4(r, "h") : csvRow5(r);
        const auto records = test::readCsv(row);
        // A line break taken for the end of the row would give two records; the assertion also
        // guards the indexing below.
        ASSERT_EQ(records.size(), 1u) << version;
        const auto& fields = records[0];
        ASSERT_EQ(fields.size(), version == 4 ? 46u : 44u) << version;
        EXPECT_EQ(fields[0], "say \"hi\" |*| now");
        EXPECT_EQ(fields[7], "1,5");
        EXPECT_EQ(fields[9], "3\r\n4");
        EXPECT_EQ(fields[version == 4 ? 40 : 33], "x\"y");
        EXPECT_EQ(fields[version == 4 ? 24 : 20], "a |*| b \"q\"");
    }
}

}  // namespace
}  // namespace quill
