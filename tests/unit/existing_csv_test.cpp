#include "engine/existing_csv.h"

#include <gtest/gtest.h>

#include "engine/csv_row.h"
#include "support/temp_folder.h"

namespace quill {
namespace {

constexpr OutputVersion kVersion = OutputVersion::Assistant4;

struct RowsCase {
    const char* name;
    std::string rows;  // after the header
    std::vector<std::string> handed;
    bool read;
    std::optional<int> unfinished;
};

// Rows added after the file's last one start on a line of their own; a last row cut inside
// its quotes cannot be added to.
TEST(ExistingCsv, ALastRowWithoutItsLineEndGetsOneAndAnOpenQuoteIsNamed) {
    const RowsCase cases[] = {
        {"whole", "a,1\r\nb,2\r\n", {"a,1\r\n", "b,2\r\n"}, true, std::nullopt},
        {"no line end", "a,1\r\nb,2", {"a,1\r\n", "b,2\r\n"}, true, std::nullopt},
        {"CR alone", "a,1\r\nb,2\r", {"a,1\r\n", "b,2\r\n"}, true, std::nullopt},
        {"a closed quote across lines", "\"x\r\ny\",1", {"\"x\r\ny\",1\r\n"}, true, std::nullopt},
        {"an open quote", "a,1\r\n\"x\r\ny,1\r\nb", {"a,1\r\n"}, false, 2},
        {"an open quote on the first row", "\"x", {}, false, 1},
    };
    test::TempFolder folder;
    const std::string path = folder.file("shop.csv");
    for (const RowsCase& c : cases) {
        folder.write("shop.csv", csvHeader(kVersion) + c.rows);
        std::vector<std::string> handed;
        EXPECT_EQ(forEachExistingRow(
                      path, kVersion,
                      [&](std::string_view row, std::string_view) { handed.emplace_back(row); }),
                  c.read)
            << c.name;
        EXPECT_EQ(handed, c.handed) << c.name;
        EXPECT_EQ(unfinishedLastRow(path, kVersion), c.unfinished) << c.name;
    }
}

}  // namespace
}  // namespace quill
