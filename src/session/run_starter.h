#pragma once
// The start of a collection run, decided in one place for every front end: the plan, the
// questions its journal and CSV file raise (asked, or answered beforehand), then the run.
//
//     StartStep step = starter.plan(answers);          // a question, a refusal, or ready
//     while (auto* q = std::get_if<StartQuestion>(&step)) step = starter.answer(chosen);
//     if (std::holds_alternative<RunReady>(step)) step = starter.launch();
//
// One start at a time, from one thread at a time; the plan held between the steps keeps the
// list's rows and the CSV file's lock until it is launched or dropped.

#include <functional>
#include <optional>

#include "engine/collection_run.h"
#include "session/run_start.h"

namespace quill {

class RunStarter {
  public:
    struct Hooks {
        // Why no run may start now, before anything is planned (a walk going, a proxy down).
        std::function<std::optional<Problem>()> checkBeforePlan;
        // The CSV path shown is the one the program named.
        std::function<bool()> programNamed;
        // Shows a new default path (NewFile).
        std::function<void()> useNewFile;
    };

    explicit RunStarter(CollectionController& controller, Hooks hooks = {});
    ~RunStarter();  // drop()
    RunStarter(const RunStarter&) = delete;
    RunStarter& operator=(const RunStarter&) = delete;

    // Plans a run over the rows present now into the output target shown, and asks what
    // `given` leaves open. A start not launched yet is dropped first.
    [[nodiscard]] StartStep plan(StartAnswers given);
    // The answer to the question just asked; one it did not offer drops the start.
    [[nodiscard]] StartStep answer(StartAnswer chosen);
    // Starts the run that was ready: RunStarted, or why not.
    [[nodiscard]] StartStep launch();
    // Gives the start up: the plan's lock and rows go, then the folders it made, those empty.
    void drop();

  private:
    StartStep next();
    StartStep ask(StartQuestion question);

    CollectionController& controller_;
    Hooks hooks_;
    StartAnswers given_;
    std::optional<RunPlan> plan_;
    std::optional<RunStart> how_;    // the journal's answer, once there is one
    std::optional<CsvWrite> write_;  // the CSV file's, likewise
    std::optional<StartQuestion> asked_;
};

}  // namespace quill
