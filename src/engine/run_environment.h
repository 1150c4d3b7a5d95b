#pragma once
// What runs work with: the program's objects, alive longer than any run.

#include <chrono>
#include <functional>

#include "common/activity_log.h"
#include "common/item_list.h"
#include "common/task_runner.h"
#include "engine/output_target.h"
#include "engine/picture_downloads.h"
#include "engine/transfer_retry.h"
#include "gateway/credential_pool.h"
#include "settings/endpoints.h"
#include "settings/options.h"

namespace quill {

struct RunEnvironment {
    ItemList& itemList;
    ActivityLog& log;
    Options& options;
    CredentialPool& credentials;
    TaskRunner& tasks;  // runs the workers
    Endpoints endpoints;
    // The output target shown now (the session's, which the front end sets); a run takes it
    // once, at its start.
    std::function<OutputTarget()> outputTarget;
    std::chrono::milliseconds busyWait{5000};
    RetryWaits retryWaits = defaultRetryWaits();
    NetworkUse network{};
    // How long every key may be refused for the call limit, without one call answered, before
    // the run stops (its journal kept) to continue another day.
    std::chrono::milliseconds callLimitPatience{std::chrono::minutes(10)};
};

}  // namespace quill
