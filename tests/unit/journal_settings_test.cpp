// The settings a journal records for its rows, and what a start makes of a journal whose
// settings, version, picture place or list are not the run's.

#include <gtest/gtest.h>

#include <functional>

#include "common/gbk_text.h"
#include "engine/csv_row.h"
#include "engine/picture_reference.h"
#include "engine/row_settings.h"
#include "engine/run_journal.h"
#include "engine/run_plan.h"
#include "settings/options_table.h"
#include "support/temp_folder.h"

namespace quill {
namespace {

using Change = std::function<void(OptionsValues&)>;

// The run every case varies. Price change and description pictures are both switched on, so the
// settings that depend on them act and enter the record; the "then" texts expected further down,
// such as 200%, 2 decimals and 是, come from these values.
OptionsValues baseOptions() {
    OptionsValues v = formDefaults();
    v.adjustPrice = true;
    v.pricePercent = "200";
    v.priceDecimals = "2";
    v.downloadDescriptionPictures = true;
    // Both modes start alike. The "failure mode" case below changes pictureFailureMode alone, and
    // that is enough for the change to be named.
    v.pictureFailureMode = v.pendingFailureMode = PictureFailureMode::Keep;
    v.outputVersion = OutputVersion::Assistant5;
    return v;
}

// Starts from a fresh base each time, so one case's change cannot leak into the next.
OptionsValues changed(const Change& change) {
    OptionsValues v = baseOptions();
    change(v);
    return v;
}

// A SettingChange in a form that can be compared: the defaulted equality lets a whole vector be
// checked at once, which makes the order of the changes part of each expectation.
struct Named {
    std::string name, then, now;  // UTF-8
    bool operator==(const Named&) const = default;
};

// The settings carry GBK texts while the literals in this file are UTF-8, so both sides meet in
// UTF-8. Without the conversion no Chinese name would match.
std::vector<Named> named(const std::vector<SettingChange>& changes) {
    std::vector<Named> out;
    for (const SettingChange& c : changes) {
        out.push_back({gbkToUtf8(c.name), gbkToUtf8(c.then), gbkToUtf8(c.now)});
    }
    return out;
}

constexpr const char* kFolder = "/srv/shop/out/a";

// Each change a row would show is named once, with the value the seller reads; a setting that
// acts on nothing (decimals without a price change, the picture options without pictures) is
// not named beside the one that made it so; a change that shapes no row is no change.
TEST(RowSettings, EveryChangeThatShapesARowIsNamedWithBothValues) {
    // An empty `expected` means the options differ but no row would, as with " 200 " for 200 or a
    // stock value while stock is not overridden.
    struct Case {
        const char* name;
        Change change;
        std::vector<Named> expected;
    };
    const Case cases[] = {
        {"nothing", [](OptionsValues&) {}, {}},
        {"price off",
         [](OptionsValues& v) { v.adjustPrice = false; },
         {{"价格调整", "200%", "不调整"}}},
        {"percent",
         [](OptionsValues& v) { v.pricePercent = "150"; },
         {{"价格调整", "200%", "150%"}}},
        {"percent spaced", [](OptionsValues& v) { v.pricePercent = " 200 "; }, {}},
        {"decimals", [](OptionsValues& v) { v.priceDecimals = "0"; }, {{"保留小数位", "2", "0"}}},
        {"empty decimals are two", [](OptionsValues& v) { v.priceDecimals = ""; }, {}},
        {"amount",
         [](OptionsValues& v) { v.priceAmount = "-5.5"; },
         {{"价格调整加（元）", "0", "-5.5"}}},
        {"tail",
         [](OptionsValues& v) { v.priceTail = PriceTail::Nine; },
         {{"尾数", "不处理", "尾数.9"}}},
        {"rule while price off",
         [](OptionsValues& v) {
             // Three options change, yet only the price line is expected: with the price change
             // off, the amount and the tail act on nothing.
             v.adjustPrice = false, v.priceAmount = "3", v.priceTail = PriceTail::Whole;
         },
         {{"价格调整", "200%", "不调整"}}},
        {"stock",
         [](OptionsValues& v) { v.overrideStock = true, v.stockValue = "7"; },
         {{"库存统一为", "不统一", "7"}}},
        {"stock value while off", [](OptionsValues& v) { v.stockValue = "9"; }, {}},
        {"replacement",
         [](OptionsValues& v) {
             // Index 1 is the second pair, hence 替换二. "QQ" is ASCII and reads the same in GBK, so
             // only the Chinese text needs converting.
             v.replacements[1] = {"QQ", utf8ToGbk("微信")};
         },
         {{"替换二", "无", "“QQ”→“微信”"}}},
        {"pictures off",
         [](OptionsValues& v) { v.downloadDescriptionPictures = false; },
         {{"下载描述图片", "是", "否"}}},
        {"taobao only",
         [](OptionsValues& v) { v.taobaoSpaceOnly = true; },
         {{"只下载淘宝空间图片", "否", "是"}}},
        {"failure mode",
         [](OptionsValues& v) { v.pictureFailureMode = PictureFailureMode::Delete; },
         {{"描述图片下载失败处理方式", "保持不变", "删除图片"}}},
        {"picture place",
         [](OptionsValues& v) {
             // The configured folder ends in a backslash, and the run's own folder name is put
             // after it with another backslash.
             v.referenceStyle = ReferenceStyle::WindowsFolder;
             v.referenceFolder = "D:\\shop\\";
         },
         {{"图片位置", "本机路径（file:///srv/shop/out/a/）",
           "Windows文件夹（file:///D:\\shop\\a\\）"}}},
        {"version",
         [](OptionsValues& v) { v.outputVersion = OutputVersion::Assistant4; },
         {{"数据格式", "淘宝助理5.X", "淘宝助理4.X"}}},
        {"two at once",
         [](OptionsValues& v) {
             // Two independent changes must come out in the order of the record, price before
             // stock, since the vectors are compared element by element.
             v.adjustPrice = false;
             v.overrideStock = true;
             v.stockValue = "0";
         },
         {{"价格调整", "200%", "不调整"}, {"库存统一为", "不统一", "0"}}},
    };
    // The record's side stays the same for all cases; only the present side varies.
    const RowSettings then = rowSettingsOf(baseOptions(), kFolder);
    for (const Case& c : cases) {
        const OptionsValues now = changed(c.change);
        // The record goes first and the present settings second. Swapped, `then` and `now` would
        // trade places in every expectation.
        EXPECT_EQ(named(changedSettings(then, rowSettingsOf(now, kFolder))), c.expected) << c.name;
        // Setting back gives the record's settings again, whatever was changed.
        const std::optional<OptionsValues> back = restoreRowSettings(now, then);
        // The next line dereferences the result, so an empty one must end the test here.
        ASSERT_TRUE(back.has_value()) << c.name;
        // Settings are compared rather than options: an option that shapes no row, such as an
        // unused stock value, does not have to come back.
        EXPECT_EQ(rowSettingsOf(*back, kFolder), then) << c.name;
    }
}

// A record from another build: a setting it lacks was unknown then, one it has is unknown now;
// neither passes for unchanged, and neither can be put back.
TEST(RowSettings, ARecordOfAnotherBuildIsNeverTakenAsTheSame) {
    const RowSettings now = rowSettingsOf(baseOptions(), kFolder);
    // Drops the first setting, which is the price change. Its old value is therefore reported as
    // empty against "200%" now.
    RowSettings lacking(now.begin() + 1, now.end());
    EXPECT_EQ(named(changedSettings(lacking, now)), (std::vector<Named>{{"价格调整", "", "200%"}}));
    EXPECT_FALSE(restoreRowSettings(baseOptions(), lacking).has_value());

    // A record made before the price rule stands for no amount and no tail.
    RowSettings beforeRule;
    // Amount and tail are the exception to the rule above: their absence has a known meaning, so
    // the shortened record equals today's defaults and reports no change.
    for (const RowSetting& setting : now) {
        const std::string name = gbkToUtf8(setting.name);
        if (name != "价格调整加（元）" && name != "尾数") {
            beforeRule.push_back(setting);
        }
    }
    EXPECT_TRUE(changedSettings(beforeRule, now).empty());
    OptionsValues ruled = baseOptions();
    ruled.priceTail = PriceTail::Whole;
    // Only the tail is named, with the meaning its absence has (不处理) as the old value. The amount
    // is still 0, which is what its absence stands for too.
    EXPECT_EQ(named(changedSettings(beforeRule, rowSettingsOf(ruled, kFolder))),
              (std::vector<Named>{{"尾数", "不处理", "取整"}}));
    // Restoring from a record that lacks the tail sets it to None; the present Whole does not stay
    // in force.
    EXPECT_EQ(restoreRowSettings(ruled, beforeRule)->priceTail, PriceTail::None);

    // The opposite of `lacking`: the record knows a setting this build does not, so the old value
    // is "x" and the present one is empty.
    RowSettings more = now;
    more.push_back({utf8ToGbk("价格规则"), "x", "x"});
    EXPECT_EQ(named(changedSettings(more, now)), (std::vector<Named>{{"价格规则", "x", ""}}));
}

TEST(RowSettings, TheRecordLineReadsBackExactlyAndRefusesLookAlikes) {
    // Values picked to strain the line's form: blanks, a percent sign, a tab, an equals sign, an
    // empty replacement text, backslashes and a path with a space.
    OptionsValues v = baseOptions();
    v.replacements[0] = {"a b%\t=", ""};
    v.referenceStyle = ReferenceStyle::WindowsFolder;
    v.referenceFolder = "\\\\nas\\my share\\";
    const RowSettings settings = rowSettingsOf(v, "/srv/my shop/a");
    const std::string line = rowSettingsLine(settings);
    // The first replacement contains a tab, so this shows that such characters are escaped and the
    // record stays on a single line.
    EXPECT_EQ(line.find_first_of("\t\r\n"), std::string::npos);
    EXPECT_EQ(parseRowSettingsLine(line), settings);
    // The bare word is a valid record of no settings, which differs from the empty optional given
    // for a line that is refused.
    EXPECT_EQ(parseRowSettingsLine("settings"), RowSettings{});
    // Each line strays in its own way: two fields where a setting takes three, fields without
    // their "=", an escape that is not hexadecimal, an escape cut short, a word run on, and
    // another kind of line.
    for (const char* bad : {"settings =a =b", "settings a b c", "settings =a =b =%G0",
                            "settings =a =b =%4", "settingsx", "row 1 2"}) {
        EXPECT_FALSE(parseRowSettingsLine(bad).has_value()) << bad;
    }
}

// Journals written by hand beside a CSV path, and what a start makes of them.
class JournalStart : public ::testing::Test {
  protected:
    JournalStart() : target_(OutputTarget::fromPath(folder_.file("out.csv"))) {
        // Three items, so a journal that holds item "1" leaves positions 2 and 3 to do.
        for (const char* id : {"1", "2", "3"}) {
            list_.append({std::string("name-") + id, "", "", id});
        }
    }
    // The journal decided as a start decides it: why not, or the plan goes on with it.
    static std::optional<Problem> decide(RunPlan& plan, RunStart how) {
        std::variant<JournalDecision, Problem> decided = decideJournal(plan, how);
        if (const auto* problem = std::get_if<Problem>(&decided)) {
            return *problem;
        }
        // The decision reaches the plan only when there is no problem. A refused plan stays as it
        // was, which is why the tests can ask the same plan again with another RunStart.
        followJournal(plan, std::get<JournalDecision>(std::move(decided)));
        return std::nullopt;
    }
    // The plan already carries what was found in the journal (`found`), so a test must leave its
    // journal before it calls this. An empty `change` is skipped, because calling an empty
    // std::function throws.
    RunPlan plan(const Change& change = {}) {
        OptionsValues options = baseOptions();
        if (change) {
            change(options);
        }
        PlannedRun planned = planRun(list_, options, target_);
        EXPECT_FALSE(planned.problem.has_value());
        return std::move(*planned.plan);
    }
    // A journal of the run these settings make, holding item "1"; without its record when
    // `recorded` is false, as an earlier release wrote it.
    void leaveJournal(const Change& change, bool recorded = true) {
        // The expectation is taken from a real plan with these settings, so the header is the one
        // such a run would have. That plan is made before the journal file is written.
        const JournalExpectation expected = plan(change).journal;
        std::string header = journalHeader(expected);
        if (!recorded) {
            // Keeps the first line with its line break and cuts everything after it, which is
            // where the settings record stands.
            header.erase(header.find('\n') + 1);
        }
        folder_.write("out.csv.journal",
                      header + journalLine({1, "1", expected.version, "row of 1\r\n"}));
    }

    // Declaration order matters: target_ is initialised from a path inside folder_, so folder_ has
    // to be constructed first.
    test::TempFolder folder_;
    ItemList list_;
    OutputTarget target_;
};

TEST_F(JournalStart, ChangedSettingsAreRefusedUntilSetBackForTheRun) {
    leaveJournal({});
    // The journal was left with the price change on, and this run has it off.
    RunPlan now = plan([](OptionsValues& v) { v.adjustPrice = false; });
    EXPECT_EQ(now.found.kind, JournalState::Kind::SettingsChanged);
    EXPECT_TRUE(now.found.restorable);
    EXPECT_EQ(now.found.done, 1);
    EXPECT_EQ(named(now.found.changes), (std::vector<Named>{{"价格调整", "200%", "不调整"}}));
    // Continuing silently would mix rows of two prices, and SettingsNow does not override a record
    // that is known to differ.
    for (RunStart refused : {RunStart::Continue, RunStart::SettingsNow}) {
        EXPECT_EQ(decide(now, refused),
                  (Problem{ProblemCode::JournalSettingsChanged, now.journalFile}));
    }
    // Taking the journal's settings rewrites the plan's own options: adjustPrice was false when
    // the plan was made and is true afterwards.
    ASSERT_FALSE(decide(now, RunStart::JournalSettings).has_value());
    EXPECT_TRUE(now.fromJournal.resume);
    EXPECT_TRUE(now.options.adjustPrice);
    EXPECT_EQ(now.options.pricePercent, "200");
    // Positions count from 1; row 1 is in the journal, so 2 and 3 remain.
    EXPECT_EQ(now.fromJournal.pending, (std::vector<int>{2, 3}));
}

TEST_F(JournalStart, ChangedVersionOrPlaceIsSetBackWithTheRest) {
    leaveJournal({});
    RunPlan now = plan([](OptionsValues& v) {
        v.outputVersion = OutputVersion::Assistant4;
        v.referenceStyle = ReferenceStyle::Wine;
    });
    // With a settings record, a different version or picture place is a change that can be set
    // back. Without one, the same differences make it another run, as
    // AJournalOfAnotherRunNamesItsCause shows.
    EXPECT_EQ(now.found.kind, JournalState::Kind::SettingsChanged);
    EXPECT_EQ(now.found.changes.size(), 2u);
    ASSERT_FALSE(decide(now, RunStart::JournalSettings).has_value());
    EXPECT_EQ(now.options.outputVersion, OutputVersion::Assistant5);
    EXPECT_EQ(now.options.referenceStyle, ReferenceStyle::ThisComputer);
    EXPECT_FALSE(now.fromJournal.compact);  // the journal's record already says these
}

// An earlier release's journal says nothing of its settings: continued only when the seller
// says the settings are the same, and then given their record.
TEST_F(JournalStart, AJournalWithoutARecordContinuesOnlyWhenTheSellerSays) {
    leaveJournal({}, false);
    RunPlan now = plan();
    EXPECT_EQ(now.found.kind, JournalState::Kind::SettingsUnknown);
    // JournalSettings is refused as well, since there is no record to set anything back from.
    for (RunStart refused : {RunStart::Continue, RunStart::JournalSettings}) {
        EXPECT_EQ(decide(now, refused),
                  (Problem{ProblemCode::JournalSettingsUnknown, now.journalFile}));
    }
    ASSERT_FALSE(decide(now, RunStart::SettingsNow).has_value());
    EXPECT_TRUE(now.fromJournal.resume);
    // The rewrite is what gives the journal its missing record; the scan after compactJournal has
    // to read back exactly this run's settings.
    EXPECT_TRUE(now.fromJournal.compact);
    ASSERT_TRUE(compactJournal(now.journalFile, now.journal));
    EXPECT_EQ(scanJournal(now.journalFile, now.journal).recorded, now.journal.settings);
}

// What cannot be continued says why.
TEST_F(JournalStart, AJournalOfAnotherRunNamesItsCause) {
    // `then` and `recorded` shape the journal left behind, `now` and `otherList` shape the run
    // that meets it, and `code` is the cause Continue must report.
    struct Case {
        const char* name;
        Change then;
        bool recorded;
        Change now;
        bool otherList;
        ProblemCode code;
    };
    const Change none = [](OptionsValues&) {};
    const Case cases[] = {
        {"version", none, false,
         [](OptionsValues& v) { v.outputVersion = OutputVersion::Assistant4; }, false,
         ProblemCode::JournalOfOtherVersion},
        {"place", none, false, [](OptionsValues& v) { v.referenceStyle = ReferenceStyle::Wine; },
         false, ProblemCode::JournalOfOtherPlace},
        {"list", none, false, none, true, ProblemCode::JournalOfOtherRun},
        {"list and settings", none, true, [](OptionsValues& v) { v.adjustPrice = false; }, true,
         ProblemCode::JournalOfOtherRun},
    };
    for (const Case& c : cases) {
        leaveJournal(c.then, c.recorded);
        if (c.otherList) {
            ASSERT_TRUE(list_.clear());
            list_.append({"name-9", "", "", "9"});
        }
        RunPlan now = plan(c.now);
        EXPECT_EQ(now.found.kind, JournalState::Kind::OtherRun) << c.name;
        EXPECT_EQ(decide(now, RunStart::Continue), (Problem{c.code, now.journalFile})) << c.name;
        // Restart is accepted whatever the cause, and nothing is resumed from the old journal.
        EXPECT_FALSE(decide(now, RunStart::Restart).has_value()) << c.name;
        EXPECT_FALSE(now.fromJournal.resume) << c.name;
    }
    // The row line is well formed; only the header is strange. The answer is therefore an unknown
    // form and not another run.
    folder_.write("out.csv.journal", "quillmor-journal 2 x\n" +
                                         journalLine({1, "1", OutputVersion::Assistant5, "r\r\n"}));
    RunPlan now = plan();
    EXPECT_EQ(decide(now, RunStart::Continue),
              (Problem{ProblemCode::JournalUnknownForm, now.journalFile}));
}

// Rows referring to pictures in another place are not appended to; replacing them is fine,
// and so is a file whose rows refer to no picture.
TEST_F(JournalStart, AppendingRowsOfAnotherPicturePlaceIsRefusedNamingBoth) {
    // The quotes are doubled as CSV doubles them inside a quoted field, so the check has to find
    // the reference in its escaped form.
    const std::string wineRow = "<img src=\"\"file:///Z:\\srv\\old\\a\\item 1\\p.jpg\"\">,1\r\n";
    // Built with the same PictureReferences a run uses, because the temporary folder's path is not
    // known beforehand.
    const std::string ownRow =
        "<img src=\"\"" +
        PictureReferences(baseOptions(), target_.pictureFolder)("item 1", "p.jpg") + "\"\">,1\r\n";
    struct Case {
        std::string row;
        CsvWrite write;
        bool refused;
    };
    const Case cases[] = {
        {wineRow, CsvWrite::Append, true},
        {wineRow, CsvWrite::Replace, false},
        {ownRow, CsvWrite::Append, false},
        {"no pictures,1\r\n", CsvWrite::Append, false},
    };
    for (const Case& c : cases) {
        // The header matches the run's version, leaving the picture place as the only thing that
        // can be refused.
        folder_.write("out.csv", csvHeader(OutputVersion::Assistant5) + c.row);
        RunPlan now = plan();
        // Set after planning, since checkCsvWrite reads it from the plan.
        now.write = c.write;
        const std::optional<Problem> problem = checkCsvWrite(now);
        if (!c.refused) {
            EXPECT_FALSE(problem.has_value()) << c.row;
            continue;
        }
        const std::string ours =
            PictureReferences(baseOptions(), target_.pictureFolder).writtenPrefix();
        // The detail holds two lines, the file's place and then the run's. The file's place is cut
        // before the item folder and picture name, so "item 1\p.jpg" is not part of it.
        EXPECT_EQ(problem, (Problem{ProblemCode::CsvPicturePlaceDiffers,
                                    "file:///Z:\\srv\\old\\a\\\n" + ours}));
    }
}

}  // namespace
}  // namespace quill
