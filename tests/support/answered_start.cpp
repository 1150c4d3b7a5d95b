/*
 * Both overloads take the same path: they plan with the answers given in advance, launch only when
 * the plan is ready, and pass the last step to outcome(), which turns a refusal into its Problem.
 */
#include "support/answered_start.h"

#include <gtest/gtest.h>

#include "session/run_starter.h"
#include "session/session.h"

namespace quill::test {
namespace {

std::optional<Problem> outcome(const StartStep& step) {
    if (const auto* refused = std::get_if<StartRefusal>(&step)) {
        return refused->problem;
    }
    // RunReady is a failure here because the callers have already launched it; a second one means
    // no run began.
    if (std::holds_alternative<StartQuestion>(step) || std::holds_alternative<RunReady>(step)) {
        ADD_FAILURE() << "a start answered beforehand asked or did not launch";
    }
    return std::nullopt;
}

}  // namespace

std::optional<Problem> startAnswered(CollectionController& controller, RunStart how,
                                     CsvWrite write) {
    RunStarter starter(controller);
    StartStep step = starter.plan(StartAnswers{how, write, false});
    // The launch's result replaces the plan's, so a refusal that comes only at launch is reported
    // too.
    if (std::holds_alternative<RunReady>(step)) {
        step = starter.launch();
    }
    return outcome(step);
}

std::optional<Problem> startAnswered(Session& session, RunStart how, CsvWrite write) {
    StartStep step = session.startCollecting(StartAnswers{how, write, false});
    if (std::holds_alternative<RunReady>(step)) {
        step = session.launchRun();
    }
    return outcome(step);
}

}  // namespace quill::test
