/*
 * Checks how the options table and its GBK ini file turn into each other, mostly by comparing
 * whole files. Loading fills the table from the file, with fallbacks for missing keys; saving
 * writes it back in the order the file already has. The failure mode exists twice: the page
 * changes the pending one, and a load that knows the stored mode or a successful save carries it
 * to the applied one. A save returns nullopt on success and otherwise a Problem with its code and
 * detail.
 */
#include "settings/options_file.h"

#include <gtest/gtest.h>

#include "common/gbk_literal.h"
#include "common/gbk_text.h"
#include "support/temp_folder.h"

namespace quill {
namespace {

using test::readFile;

// GoogleTest builds a new fixture for each test, so every test starts with its own folder, no ini
// file and an Options that has loaded nothing.
class OptionsFileTest : public ::testing::Test {
  protected:
    // The write is there for the folder it creates: saveOptions fails when the ini file's folder
    // is missing, as the no-such-folder test shows.
    void SetUp() override { folder_.write("options/.keep", ""); }
    std::string iniPath() const { return optionsFilePath(folder_.path()); }

    test::TempFolder folder_;
    Options options_;
};

TEST_F(OptionsFileTest, SaveWritesEveryKeyInOrderAndLoadReadsItBack) {
    options_.update([](OptionsValues& v) {
        v.downloadDescriptionPictures = true;
        v.pendingFailureMode = PictureFailureMode::RetryThenDelete;
        v.replacements = {{{"a", "A"}, {"b", "B"}, {"c", "C"}}};
        v.outputVersion = OutputVersion::Assistant4;
        v.referenceStyle = ReferenceStyle::WindowsFolder;
        v.referenceFolder = utf8ToGbk("D:\\淘宝\\");
    });
    EXPECT_EQ(saveOptions(options_, iniPath()), std::nullopt);
    // Price and stock show 100 because this Options never loaded a file; loading a missing one
    // empties them. Flags are stored as 真 for true and 假 for false. The second and third to-texts
    // are crossed over, B under to3 and C under to2, and a load must cross them back. The price
    // rule's add and tail and the [PROXY] section are absent because nothing was set there.
    EXPECT_EQ(readFile(iniPath()),
              utf8ToGbk("[DL_PIC]\r\ndownload=真\r\ntaobao_only=假\r\nfall=3\r\n"
                        "[PR_INFO]\r\np_type=假\r\nn_type=假\r\nprice=100\r\n"
                        "price_num=0\r\nnum=100\r\n"
                        "[REPLACE]\r\n1=a\r\n2=b\r\n3=c\r\nto1=A\r\nto3=B\r\n"
                        "to2=C\r\n[SAVE]\r\ntype=4\r\n"
                        "[EXPORT]\r\nref_style=2\r\nref_folder=D:\\淘宝\\\r\n"));
    EXPECT_EQ(options_.read(&OptionsValues::pictureFailureMode),
              PictureFailureMode::RetryThenDelete);

    // A second table, so what was set above can reach it only through the file.
    Options loaded;
    loadOptions(loaded, iniPath());
    const OptionsValues v = loaded.snapshot();
    EXPECT_TRUE(v.downloadDescriptionPictures);
    EXPECT_EQ(v.replacements[1].to, "B") << "the second pair's to-text is stored under to3";
    EXPECT_EQ(v.replacements[2].to, "C");
    EXPECT_EQ(v.outputVersion, OutputVersion::Assistant4);
    EXPECT_EQ(v.referenceStyle, ReferenceStyle::WindowsFolder);
    EXPECT_EQ(gbkToUtf8(v.referenceFolder), "D:\\淘宝\\");
}

// A file written before the settings became one table is read and saved back unchanged:
// each key in its place, the pairs' to-texts under "to3" and "to2" as they were, other
// sections and keys left alone.
TEST_F(OptionsFileTest, AFileReadAndSavedAgainKeepsEveryByte) {
    // Together these forbid a save to reorder sections or keys, to drop [OTHER], to add [PROXY],
    // add or tail where the file lacks them, or to drop them where it has them. Numbers keep their
    // text, such as 95.5. In the second file 2=b pairs with to3=二 and 3=c with to2=三.
    const std::string files[] = {
        utf8ToGbk("[DL_PIC]\r\ndownload=真\r\ntaobao_only=假\r\nfall=3\r\n"
                  "[PR_INFO]\r\np_type=假\r\nn_type=假\r\nprice=100\r\nprice_num=0\r\nnum=100\r\n"
                  "[REPLACE]\r\n1=\r\n2=\r\n3=\r\nto1=\r\nto3=\r\nto2=\r\n"
                  "[SAVE]\r\ntype=4\r\n[EXPORT]\r\nref_style=0\r\nref_folder=\r\n"),
        // Saved in another order over the years, with a section of someone else's in between.
        utf8ToGbk("[SAVE]\r\ntype=5\r\n[PR_INFO]\r\nnum=8\r\nprice=95.5\r\np_type=真\r\n"
                  "n_type=真\r\nprice_num=2\r\n[OTHER]\r\nkey=value\r\n"
                  "[REPLACE]\r\nto2=三\r\n3=c\r\nto3=二\r\n2=b\r\nto1=客服\r\n1=QQ12345\r\n"
                  "[DL_PIC]\r\nfall=1\r\ntaobao_only=真\r\ndownload=真\r\n"
                  "[EXPORT]\r\nref_folder=D:\\淘宝\\\r\nref_style=2\r\n"),
        // The price rule's keys, where a save put them, kept even at their empty values.
        utf8ToGbk("[DL_PIC]\r\ndownload=假\r\ntaobao_only=假\r\nfall=3\r\n"
                  "[PR_INFO]\r\np_type=真\r\nn_type=假\r\nprice=100\r\nprice_num=0\r\nnum=100\r\n"
                  "add=\r\ntail=0\r\n[REPLACE]\r\n1=\r\n2=\r\n3=\r\nto1=\r\nto3=\r\nto2=\r\n"
                  "[SAVE]\r\ntype=5\r\n[EXPORT]\r\nref_style=0\r\nref_folder=\r\n"),
        utf8ToGbk("[PR_INFO]\r\ntail=3\r\nadd=-2.5\r\np_type=真\r\nn_type=假\r\nprice=100\r\n"
                  "price_num=0\r\nnum=100\r\n[DL_PIC]\r\nfall=1\r\ntaobao_only=假\r\n"
                  "download=假\r\n[REPLACE]\r\n1=\r\n2=\r\n3=\r\nto1=\r\nto3=\r\nto2=\r\n"
                  "[SAVE]\r\ntype=4\r\n[EXPORT]\r\nref_style=1\r\nref_folder=\r\n"),
        // The proxy's section, as a save of the page wrote it, in use or left at none.
        utf8ToGbk("[DL_PIC]\r\ndownload=假\r\ntaobao_only=假\r\nfall=3\r\n"
                  "[PR_INFO]\r\np_type=假\r\nn_type=假\r\nprice=100\r\nprice_num=0\r\nnum=100\r\n"
                  "[REPLACE]\r\n1=\r\n2=\r\n3=\r\nto1=\r\nto3=\r\nto2=\r\n"
                  "[SAVE]\r\ntype=5\r\n[EXPORT]\r\nref_style=0\r\nref_folder=\r\n"
                  "[PROXY]\r\nmode=2\r\naddress=socks5h://127.0.0.1:1080\r\nuser=me\r\n"
                  "password=p@ss w\r\n"),
        utf8ToGbk("[PROXY]\r\nmode=0\r\naddress=http://127.0.0.1:3128\r\nuser=\r\npassword=\r\n"
                  "[DL_PIC]\r\ndownload=假\r\ntaobao_only=假\r\nfall=3\r\n"
                  "[PR_INFO]\r\np_type=假\r\nn_type=假\r\nprice=100\r\nprice_num=0\r\nnum=100\r\n"
                  "[REPLACE]\r\n1=\r\n2=\r\n3=\r\nto1=\r\nto3=\r\nto2=\r\n"
                  "[SAVE]\r\ntype=5\r\n[EXPORT]\r\nref_style=0\r\nref_folder=\r\n"),
    };
    for (const std::string& file : files) {
        folder_.write("options/options.ini", file);
        // A fresh table for each file, so no value from the one before can hide a key the load
        // failed to read.
        Options options;
        loadOptions(options, iniPath());
        EXPECT_EQ(saveOptions(options, iniPath()), std::nullopt);
        EXPECT_EQ(gbkToUtf8(readFile(iniPath())), gbkToUtf8(file));
    }
}

// Files written before the price rule lack its keys; a save adds them only once they hold
// something, after the section's last entry.
TEST_F(OptionsFileTest, ThePriceRuleIsWrittenOnceItHoldsSomething) {
    const std::string before = utf8ToGbk(
        "[DL_PIC]\r\nfall=3\r\n[PR_INFO]\r\np_type=真\r\nn_type=假\r\nprice=95\r\nprice_num=2\r\n"
        "num=100\r\n[SAVE]\r\ntype=5\r\n");
    folder_.write("options/options.ini", before);
    loadOptions(options_, iniPath());
    EXPECT_EQ(options_.read(&OptionsValues::priceAmount), "");
    EXPECT_EQ(options_.read(&OptionsValues::priceTail), PriceTail::None);
    options_.update([](OptionsValues& v) {
        v.priceAmount = "-5";
        v.priceTail = PriceTail::Nine;
    });
    EXPECT_EQ(saveOptions(options_, iniPath()), std::nullopt);
    const std::string saved = gbkToUtf8(readFile(iniPath()));
    // tail=2 is PriceTail::Nine. The search text runs on into [SAVE], so it matches only if both
    // new keys sit between num and the next section, not at the end of the file.
    EXPECT_NE(saved.find("num=100\r\nadd=-5\r\ntail=2\r\n[SAVE]"), std::string::npos) << saved;

    Options loaded;
    loadOptions(loaded, iniPath());
    EXPECT_EQ(loaded.read(&OptionsValues::priceAmount), "-5");
    EXPECT_EQ(loaded.read(&OptionsValues::priceTail), PriceTail::Nine);

    // Back to nothing: the keys stay, holding it.
    loaded.update([](OptionsValues& v) {
        v.priceAmount.clear();
        v.priceTail = PriceTail::None;
    });
    EXPECT_EQ(saveOptions(loaded, iniPath()), std::nullopt);
    EXPECT_NE(gbkToUtf8(readFile(iniPath())).find("num=100\r\nadd=\r\ntail=0\r\n"),
              std::string::npos);

    // A tail of no known number is none.
    for (const char* stored : {"4", "x", "-1", "02", ""}) {
        folder_.write("options/options.ini", std::string("[PR_INFO]\r\ntail=") + stored);
        Options options;
        // Starting from Whole shows that the load itself sets None; leaving the old value alone
        // would fail. The text must match exactly: 02 is refused although it would parse as 2, the
        // number of Nine.
        options.update([](OptionsValues& v) { v.priceTail = PriceTail::Whole; });
        loadOptions(options, iniPath());
        EXPECT_EQ(options.read(&OptionsValues::priceTail), PriceTail::None) << stored;
    }
}

TEST_F(OptionsFileTest, UnknownReferenceStylesReadAsThisComputer) {
    struct Case {
        const char* stored;
        ReferenceStyle style;
    };
    // An unknown 3 reads as ThisComputer just like 0, yet both count as a chosen place; only the
    // empty text leaves referencePlaceChosen false.
    const Case cases[] = {{"1", ReferenceStyle::Wine},
                          {"2", ReferenceStyle::WindowsFolder},
                          {"0", ReferenceStyle::ThisComputer},
                          {"3", ReferenceStyle::ThisComputer},
                          {"", ReferenceStyle::ThisComputer}};
    for (const Case& c : cases) {
        Options options;
        folder_.write("options/options.ini", std::string("[EXPORT]\r\nref_style=") + c.stored);
        loadOptions(options, iniPath());
        EXPECT_EQ(options.read(&OptionsValues::referenceStyle), c.style) << c.stored;
        // Only a place the file names is a choice; else it follows the CSV file.
        EXPECT_EQ(options.read(&OptionsValues::referencePlaceChosen), *c.stored != '\0')
            << c.stored;
    }
}

TEST_F(OptionsFileTest, MissingFileGivesTheEmptyPage) {
    loadOptions(options_, iniPath());
    const OptionsValues v = options_.snapshot();
    EXPECT_FALSE(v.downloadDescriptionPictures || v.taobaoSpaceOnly || v.adjustPrice ||
                 v.overrideStock);
    EXPECT_EQ(v.pendingFailureMode, PictureFailureMode::RetryThenDelete);
    EXPECT_EQ(v.pictureFailureMode, PictureFailureMode::RetryThenDelete);
    // These texts end up empty although a table that never loaded a file saves price=100 and
    // num=100: loading a missing file overwrites the initial values.
    EXPECT_EQ(v.pricePercent, "");
    EXPECT_EQ(v.priceDecimals, "");
    EXPECT_EQ(v.stockValue, "");
    EXPECT_EQ(v.outputVersion, OutputVersion::Assistant5);
}

TEST_F(OptionsFileTest, LoadReadsFailureModeAndVersionTexts) {
    struct Case {
        const char* fall;
        const char* type;
        PictureFailureMode pendingAfter;
        PictureFailureMode modeAfter;
        OutputVersion versionAfter;
    };
    // Only the exact text 4 gives Assistant4; 4.X and the empty text fall back to Assistant5. An
    // empty fall counts as mode 3 and sets both modes, while the unknown 7 leaves the pending mode
    // at the Delete set before the load and the applied one at its initial Unset.
    const Case cases[] = {
        {"1", "4", PictureFailureMode::Keep, PictureFailureMode::Keep, OutputVersion::Assistant4},
        {"2", "5", PictureFailureMode::Delete, PictureFailureMode::Delete,
         OutputVersion::Assistant5},
        // An unknown fall changes nothing.
        {"7", "4.X", PictureFailureMode::Delete, PictureFailureMode::Unset,
         OutputVersion::Assistant5},
        {"", "", PictureFailureMode::RetryThenDelete, PictureFailureMode::RetryThenDelete,
         OutputVersion::Assistant5},
    };
    for (const Case& c : cases) {
        Options options;
        options.update([](OptionsValues& v) { v.pendingFailureMode = PictureFailureMode::Delete; });
        folder_.write("options/options.ini", std::string("[DL_PIC]\r\nfall=") + c.fall +
                                                 "\r\n[SAVE]\r\ntype=" + c.type + "\r\n");
        loadOptions(options, iniPath());
        const OptionsValues v = options.snapshot();
        EXPECT_EQ(v.pendingFailureMode, c.pendingAfter) << c.fall;
        EXPECT_EQ(v.pictureFailureMode, c.modeAfter) << c.fall;
        EXPECT_EQ(v.outputVersion, c.versionAfter) << c.type;
    }
}

TEST_F(OptionsFileTest, EmptyFailureModeSavesOnlyTheFourSwitches) {
    options_.update([](OptionsValues& v) {
        v.pendingFailureMode = PictureFailureMode::Unset;
        v.outputVersion = OutputVersion::Assistant4;
    });
    // The four switches are written before the missing mode stops the save, so this refusal still
    // leaves a file behind. The refusal of a proxy address differs: it comes before any writing.
    EXPECT_EQ(saveOptions(options_, iniPath()), (Problem{ProblemCode::FailureModeUnset, {}}));
    EXPECT_EQ(readFile(iniPath()), utf8ToGbk("[DL_PIC]\r\ndownload=假\r\ntaobao_only=假\r\n"
                                             "[PR_INFO]\r\np_type=假\r\nn_type=假\r\n"));
    EXPECT_EQ(options_.read(&OptionsValues::pictureFailureMode), PictureFailureMode::Unset)
        << "applied values untouched";
}

TEST_F(OptionsFileTest, PageChangesReachAppliedValuesOnlyBySaving) {
    loadOptions(options_, iniPath());
    options_.update([](OptionsValues& v) { v.pendingFailureMode = PictureFailureMode::Keep; });
    // Loading the missing file set both modes to RetryThenDelete, and the change above touched
    // only the pending one.
    EXPECT_EQ(options_.read(&OptionsValues::pictureFailureMode),
              PictureFailureMode::RetryThenDelete);
    EXPECT_EQ(saveOptions(options_, iniPath()), std::nullopt);
    EXPECT_EQ(options_.read(&OptionsValues::pictureFailureMode), PictureFailureMode::Keep);
}

TEST_F(OptionsFileTest, FailedWriteIsReportedNotCalledSaved) {
    // With a mode pending the save gets past its FailureModeUnset refusal, so the missing folder
    // is what makes it fail.
    options_.update([](OptionsValues& v) { v.pendingFailureMode = PictureFailureMode::Keep; });
    const std::string path = folder_.file("no-such-folder/options.ini");
    EXPECT_EQ(saveOptions(options_, path), (Problem{ProblemCode::OptionsUnwritable, path}));
}

// The proxy is rows of the one table: the page's save writes its section whole after the
// others, in the same single write; a manual address the client cannot use refuses the save
// before anything is written.
TEST_F(OptionsFileTest, TheProxyIsSavedWithThePageInOneWrite) {
    // Price, price_num and num are empty here because the table is first loaded from a missing
    // file. The proxy section is left out so that the check below can append it, as a new section
    // goes last.
    const std::string rest =
        "[DL_PIC]\r\ndownload=假\r\ntaobao_only=假\r\nfall=3\r\n"
        "[PR_INFO]\r\np_type=假\r\nn_type=假\r\nprice=\r\nprice_num=\r\nnum=\r\n"
        "[REPLACE]\r\n1=\r\n2=\r\n3=\r\nto1=\r\nto3=\r\nto2=\r\n"
        "[SAVE]\r\ntype=5\r\n[EXPORT]\r\nref_style=0\r\nref_folder=\r\n";
    loadOptions(options_, iniPath());
    options_.update([](OptionsValues& v) {
        v.proxy = {ProxyMode::Manual, "http://127.0.0.1:3128", {}, {}};
    });
    EXPECT_EQ(saveOptions(options_, iniPath()), std::nullopt);
    EXPECT_EQ(gbkToUtf8(readFile(iniPath())),
              rest + "[PROXY]\r\nmode=2\r\naddress=http://127.0.0.1:3128\r\nuser=\r\npassword=\r\n")
        << "empty boxes written with the rest of the section";

    const std::string kept = readFile(iniPath());
    // The price switch changes along with the address so that any write before the refusal would
    // show: p_type would turn from 假 to 真 and the file would differ from the kept bytes.
    options_.update([](OptionsValues& v) {
        v.adjustPrice = true;
        v.proxy.address = "127.0.0.1:3128";
    });
    EXPECT_EQ(saveOptions(options_, iniPath()),
              (Problem{ProblemCode::ProxyAddressInvalid, "127.0.0.1:3128"}));
    EXPECT_EQ(readFile(iniPath()), kept);

    Options loaded;
    // The user is the part before the colon, a. The password b%40c is percent-decoded to b@c,
    // since a bare @ would mark the end of the credentials.
    folder_.write("options/options.ini", "[PROXY]\r\nmode=2\r\naddress=http://a:b%40c@h:1\r\n");
    loadOptions(loaded, iniPath());
    EXPECT_EQ(loaded.read(&OptionsValues::proxy),
              (ProxyChoice{ProxyMode::Manual, "http://h:1", "a", "b@c"}))
        << "credentials in the address move to their boxes";
}

}  // namespace
}  // namespace quill
