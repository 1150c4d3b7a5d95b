/*
 * Checks how a chosen path is split into CSV path, folder, base name and picture folder, and how
 * the default target is named from the clock.
 */
#include "engine/output_target.h"

#include <gtest/gtest.h>

#include "common/clock.h"
#include "common/gbk_literal.h"

namespace quill {
namespace {

TEST(OutputTarget, ChoosingAPathDerivesFolderAndBaseName) {
    struct Case {
        const char* chosen;
        const char* csvPath;
        const char* folderPart;
        const char* baseName;
        const char* pictureFolder;
        bool problem;
    };
    // The base name stops at the first dot of the last path part, so out.old.csv keeps its CSV
    // name but gives out. Without a dot there, .csv is added. An empty base name clears the CSV
    // path and reports a problem.
    const Case cases[] = {
        {"/data/shop", "/data/shop.csv", "/data/", "shop", "/data/shop", false},
        {"/shop/out.old.csv", "/shop/out.old.csv", "/shop/", "out", "/shop/out", false},
        {"/a.b/out", "/a.b/out.csv", "/a.b/", "out", "/a.b/out", false},  // a folder's "."
        {"/a.b/out.txt", "/a.b/out.txt", "/a.b/", "out", "/a.b/out", false},
        {"/data/.csv", "", "/data/", "", "/data/", true},
        {"items.csv", "items.csv", "", "items", "items", false},
    };
    for (const Case& c : cases) {
        const ChosenOutput chosen = chooseOutputPath(c.chosen);
        EXPECT_EQ(chosen.target.csvPath, c.csvPath) << c.chosen;
        EXPECT_EQ(chosen.target.folderPart, c.folderPart) << c.chosen;
        EXPECT_EQ(chosen.target.baseName, c.baseName) << c.chosen;
        EXPECT_EQ(chosen.target.pictureFolder, c.pictureFolder) << c.chosen;
        // ASSERT, because the check below dereferences the problem.
        ASSERT_EQ(chosen.problem.has_value(), c.problem) << c.chosen;
        if (c.problem) {
            EXPECT_EQ(chosen.problem->code, ProblemCode::OutputNameInvalid);
        }
    }
}

TEST(OutputTarget, DefaultLiesInTheProgramFolderNamedByTheSecondsStamp) {
    // This reading lies 32 hours, 115200 seconds, after the start of 1970; the stamp 86400 is 8
    // hours less, as for a clock showing UTC+8.
    FixedClock clock({1970, 1, 2, 8, 0, 0});
    ScopedClock scoped(clock);
    const OutputTarget target = defaultOutputTarget("/opt/q");
    EXPECT_EQ(target.csvPath, "/opt/q/csv86400.csv");
    EXPECT_EQ(target.pictureFolder, "/opt/q/csv86400");
}

}  // namespace
}  // namespace quill
