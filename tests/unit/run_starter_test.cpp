#include "session/run_starter.h"

#include <gtest/gtest.h>

#include "engine/csv_row.h"
#include "support/temp_folder.h"
#include "texts/journal_texts.h"

namespace quill {
namespace {

class NoEvents : public RunListener {
  public:
    void runEvent(const RunEvent&) override {}
};

// The questions of a start over a CSV file that already holds rows; nothing is launched but
// refusals, so no request is ever sent.
class RunStarterTest : public ::testing::Test {
  protected:
    RunStarterTest()
        : pool_(std::vector<AppCredential>{{"k", "s"}}),
          controller_(RunEnvironment{list_, log_, options_, pool_, tasks_, endpoints_,
                                     [this] { return target_; }},
                      events_) {
        options_.update([](OptionsValues& v) { v.outputVersion = OutputVersion::Assistant4; });
        target_ = OutputTarget::fromPath(folder_.file("out.csv"));
        list_.append({"name-1", "", "", "1"});
        list_.append({"name-2", "", "", "2"});
    }

    // The question of a step, with one button for each answer and one to cancel.
    static StartQuestion questionOf(const StartStep& step) {
        const auto* question = std::get_if<StartQuestion>(&step);
        EXPECT_NE(question, nullptr);
        if (!question) {
            return {};
        }
        EXPECT_EQ(startQuestionText(*question).buttons.size(), question->answers.size() + 1);
        return *question;
    }

    test::TempFolder folder_;
    ItemList list_;
    ActivityLog log_;
    Options options_;
    CredentialPool pool_;
    Endpoints endpoints_;
    TaskRunner tasks_;
    OutputTarget target_;
    NoEvents events_;
    CollectionController controller_;
};

TEST_F(RunStarterTest, AFileWithRowsIsAskedAboutUnlessAnsweredBeforehand) {
    using Kind = StartQuestion::Kind;
    folder_.write("out.csv", csvHeader(OutputVersion::Assistant4) + "a,1\r\n");
    RunStarter starter(controller_);

    const StartQuestion rows = questionOf(starter.plan({}));
    EXPECT_EQ(rows.kind, Kind::CsvHasRows);
    EXPECT_EQ(rows.answers, (std::vector{StartAnswer::Append, StartAnswer::Replace}));
    const StartStep ready = starter.answer(StartAnswer::Replace);
    ASSERT_TRUE(std::holds_alternative<RunReady>(ready));
    EXPECT_EQ(std::get<RunReady>(ready).total, 2);
    EXPECT_EQ(std::get<RunReady>(ready).csvPath, target_.csvPath);

    // An answer the question did not offer gives the start up, and with it the file's lock.
    (void)questionOf(starter.plan({}));
    EXPECT_TRUE(std::holds_alternative<NothingToStart>(starter.answer(StartAnswer::Restart)));
    EXPECT_TRUE(std::holds_alternative<NothingToStart>(starter.answer(StartAnswer::Replace)));

    // The command line's flags left it open: refused at the launch, as before any run.
    StartStep step = starter.plan({RunStart::Continue, CsvWrite::Ask, false});
    ASSERT_TRUE(std::holds_alternative<RunReady>(step));
    step = starter.launch();
    ASSERT_TRUE(std::holds_alternative<StartRefusal>(step));
    EXPECT_EQ(std::get<StartRefusal>(step).problem,
              (Problem{ProblemCode::CsvHasRows, target_.csvPath}));
    EXPECT_FALSE(controller_.running());

    // Rows of the other version can only be replaced, or another file chosen.
    folder_.write("out.csv", csvHeader(OutputVersion::Assistant5) + "a,1\r\n");
    const StartQuestion other = questionOf(starter.plan({}));
    EXPECT_EQ(other.kind, Kind::CsvOtherVersion);
    EXPECT_TRUE(other.versionKnown);
    EXPECT_EQ(other.answers, (std::vector{StartAnswer::Replace, StartAnswer::ChooseFile}));
    EXPECT_TRUE(std::holds_alternative<NothingToStart>(starter.answer(StartAnswer::ChooseFile)));
}

// A file the program named is never replaced: the run goes to a new one, planned afresh.
TEST_F(RunStarterTest, AFileTheProgramNamedOffersANewFileInsteadOfReplacing) {
    folder_.write("out.csv", csvHeader(OutputVersion::Assistant4) + "a,1\r\n");
    RunStarter starter(controller_,
                       {{},
                        [] { return true; },
                        [this] { target_ = OutputTarget::fromPath(folder_.file("new.csv")); }});
    const StartQuestion rows = questionOf(starter.plan({}));
    EXPECT_TRUE(rows.programNamed);
    EXPECT_EQ(rows.answers, (std::vector{StartAnswer::Append, StartAnswer::NewFile}));
    const StartStep step = starter.answer(StartAnswer::NewFile);
    ASSERT_TRUE(std::holds_alternative<RunReady>(step));
    EXPECT_EQ(std::get<RunReady>(step).csvPath, folder_.file("new.csv"));
    starter.drop();
}

// What the session checks before planning refuses the start with its problem.
TEST_F(RunStarterTest, TheCheckBeforeThePlanRefusesFirst) {
    RunStarter starter(controller_,
                       {[] {
                            return std::optional(Problem{ProblemCode::WalkInProgress, {}});
                        },
                        {},
                        {}});
    const StartStep step = starter.plan({});
    ASSERT_TRUE(std::holds_alternative<StartRefusal>(step));
    EXPECT_EQ(std::get<StartRefusal>(step).problem, (Problem{ProblemCode::WalkInProgress, {}}));
}

}  // namespace
}  // namespace quill
