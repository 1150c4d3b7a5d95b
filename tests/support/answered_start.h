#pragma once
// Starts a run the way the command line does, through the start a front end takes
// (session/run_starter.h): the plan, its questions answered beforehand, the checks of the
// journal and of a CSV file with rows, then the run. By default an existing journal of this
// run is continued and a CSV file with rows is replaced, as `collect --replace` does.
//
//     ASSERT_FALSE(test::startAnswered(run.controller()));

#include <optional>

#include "engine/collection_run.h"
#include "session/run_start.h"

namespace quill {
class Session;
}

namespace quill::test {

// Why the run did not start; nothing when it started, or when there was nothing to start.
std::optional<Problem> startAnswered(CollectionController& controller,
                                     RunStart how = RunStart::Continue,
                                     CsvWrite write = CsvWrite::Replace);
// The same through the session, with its checks before the plan (a walk going, the proxy).
std::optional<Problem> startAnswered(Session& session, RunStart how = RunStart::Continue,
                                     CsvWrite write = CsvWrite::Replace);

}  // namespace quill::test
