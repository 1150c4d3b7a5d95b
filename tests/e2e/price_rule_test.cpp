// The price rule in a copy: every item and SKU price of the CSV file is the source's moved by
// the rule, and an item the rule takes to 0 or below is failed with its reason. A rule typed
// wrong is refused with the other settings typed wrong, in cli_typed_settings_test.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/gbk_text.h"
#include "support/catalogue_items.h"
#include "support/csv_reader.h"
#include "support/program_run.h"
#include "support/sandbox_collection.h"
#include "support/sandbox_process.h"
#include "support/temp_folder.h"

namespace quill {
namespace {

// 4.X rows.
const std::size_t kPriceColumn = test::csvColumn(OutputVersion::Assistant4, "宝贝价格");
const std::size_t kSkuColumn = test::csvColumn(OutputVersion::Assistant4, "销售属性组合");
const std::size_t kIdColumn = test::csvColumn(OutputVersion::Assistant4, "数字ID");

// "12.34" in fen, as the sandbox writes its prices.
long long fen(const std::string& price) {
    const std::size_t point = price.find('.');
    return std::stoll(price.substr(0, point)) * 100 + std::stoll(price.substr(point + 1));
}

// The rule of the test, on whole fen: × 110 %, − 100 yuan, to the fen, up to .9; nothing
// when it gives no price above 0.
std::string ruled(const std::string& source) {
    const long long price = (fen(source) * 11 + 5) / 10 - 10000;
    if (price <= 0) {
        return {};
    }
    const long long up = price + (90 - price % 100 + 100) % 100;
    return std::to_string(up / 100) + "." + std::to_string(up % 100 / 10);
}

// "price:quantity:outer_id:properties;" for each SKU, then ";". The properties hold ";"
// themselves ("1627207:28320;20509:28383"): a SKU starts at a part with more than one ":".
std::vector<std::string> skuPrices(const std::string& skuList) {
    std::vector<std::string> prices;
    std::istringstream parts(skuList);
    for (std::string part; std::getline(parts, part, ';');) {
        if (std::count(part.begin(), part.end(), ':') > 1) {
            prices.push_back(part.substr(0, part.find(':')));
        }
    }
    return prices;
}

class PriceRuleCopy : public ::testing::Test {
  protected:
    PriceRuleCopy() : sandbox_({"--write-home", home_.path()}) {
        std::string list;
        for (int k = 1; k <= 8; ++k) {
            const std::string id = test::catalogueId(k);
            list += "item " + std::to_string(k) + "||" + id + "||1.00||http://" +
                    sandbox_.itemHost() + "/item.htm?id=" + id + "\r\n";
        }
        home_.write("list.txt", list);
        home_.write("out/.keep", "");
    }
    test::ProgramResult collect(const std::string& ini, const std::string& out) {
        home_.write("options/options.ini", utf8ToGbk(ini));
        return test::runProgram(
            QUILLMOR_CLI_BIN, {"--home", home_.path(), "collect", "--list", home_.file("list.txt"),
                               "--out", home_.file(out)});
    }
    // Each item's row by its id.
    std::map<std::string, test::CsvRecord> rows(const std::string& out) const {
        std::map<std::string, test::CsvRecord> byId;
        const auto records = test::readCsv(test::readFile(home_.file(out)));
        for (std::size_t i = 1; i < records.size(); ++i) {
            byId[records[i].at(kIdColumn)] = records[i];
        }
        return byId;
    }

    test::TempFolder home_;
    test::SandboxProcess sandbox_;
};

TEST_F(PriceRuleCopy, ItemAndSkuPricesFollowTheRuleAndNoneIsListedAtZero) {
    const std::string plain = "[DL_PIC]\r\nfall=2\r\n[SAVE]\r\ntype=4\r\n";
    ASSERT_EQ(collect(plain, "out/source.csv").exitStatus, 0);
    const auto source = rows("out/source.csv");
    ASSERT_EQ(source.size(), 8u);

    const auto result = collect(
        plain + "[PR_INFO]\r\np_type=真\r\nprice=110\r\nprice_num=2\r\nadd=-100\r\ntail=2\r\n",
        "out/ruled.csv");
    const auto copied = rows("out/ruled.csv");
    int refused = 0;
    int skuPricesChecked = 0;
    for (const auto& [id, row] : source) {
        SCOPED_TRACE(id);
        bool anyRefused = ruled(row[kPriceColumn]).empty();
        for (const std::string& price : skuPrices(row[kSkuColumn])) {
            anyRefused = anyRefused || ruled(price).empty();
        }
        if (anyRefused) {
            ++refused;
            EXPECT_FALSE(copied.contains(id));
            continue;
        }
        ASSERT_TRUE(copied.contains(id));
        const test::CsvRecord& listed = copied.at(id);
        EXPECT_EQ(listed[kPriceColumn], ruled(row[kPriceColumn]));
        const std::vector<std::string> sourceSkus = skuPrices(row[kSkuColumn]);
        const std::vector<std::string> listedSkus = skuPrices(listed[kSkuColumn]);
        ASSERT_EQ(listedSkus.size(), sourceSkus.size());
        for (std::size_t i = 0; i < sourceSkus.size(); ++i) {
            EXPECT_EQ(listedSkus[i], ruled(sourceSkus[i]));
            ++skuPricesChecked;
        }
    }
    // The sandbox's prices put some items on each side of the rule.
    ASSERT_GT(refused, 0);
    ASSERT_LT(refused, 8);
    EXPECT_GT(skuPricesChecked, 0);
    EXPECT_EQ(result.exitStatus, 2) << result.err;
    std::size_t reasons = 0;
    for (std::size_t at = 0;
         (at = result.out.find("价格规则得出的价格不大于0：原价", at)) != std::string::npos; ++at) {
        ++reasons;
    }
    EXPECT_EQ(reasons, static_cast<std::size_t>(refused)) << result.out;
    EXPECT_NE(result.out.find("失败：" + std::to_string(refused)), std::string::npos) << result.out;
}

}  // namespace
}  // namespace quill
