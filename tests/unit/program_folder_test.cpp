#include "common/program_folder.h"

#include <gtest/gtest.h>

namespace quill {
namespace {

TEST(ProgramFolder, PortableCopiesUseTheirOwnFolderInstalledOnesTheUsersDataFolder) {
    struct Case {
        bool installed;
        const char* xdgDataHome;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {false, "/x/data", "/home/u", "/opt/qm"},
        {true, "/x/data", "/home/u", "/x/data/quillmor"},
        {true, "/x/data/", "/home/u", "/x/data/quillmor"},
        {true, nullptr, "/home/u", "/home/u/.local/share/quillmor"},
        {true, "", "/home/u", "/home/u/.local/share/quillmor"},
        {true, "relative/data", "/home/u/", "/home/u/.local/share/quillmor"},
        {true, "/", nullptr, "/quillmor"},
        {true, nullptr, nullptr, ""},
        {true, nullptr, "relative", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(programFolderFor("/opt/qm", c.installed, c.xdgDataHome, c.home), c.expected)
            << c.installed << " " << (c.xdgDataHome ? c.xdgDataHome : "(unset)") << " "
            << (c.home ? c.home : "(unset)");
    }
}

}  // namespace
}  // namespace quill
