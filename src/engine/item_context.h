#pragma once
// What the steps of one item work with: the worker's own objects, the run's shared services
// and the position of the item in the run.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "common/activity_log.h"
#include "engine/item_failure.h"
#include "engine/item_record.h"
#include "engine/picture_downloads.h"
#include "engine/picture_reference.h"
#include "engine/run_gate.h"
#include "engine/transfer_retry.h"
#include "settings/endpoints.h"
#include "settings/options.h"
#include "settings/output_version.h"
#include "web/regex_matcher.h"
#include "web/xml_document.h"

namespace quill {

class HeldLines;

// What a run says once, not once per item.
struct RunNotices {
    std::atomic<bool> noUsableCredential{false};
    // The call limit: how long the run waits round the keys without one answered call, and
    // when a call was last answered (steady clock, milliseconds).
    std::chrono::milliseconds callLimitPatience{std::chrono::minutes(10)};
    std::atomic<std::int64_t> lastAnsweredMs{0};

    static std::int64_t nowMs();
    void answered() { lastAnsweredMs = nowMs(); }
};

struct ItemContext {
    int worker = 0;  // 1 to 5
    int row = 0;     // 1 to total
    int total = 0;
    RunGate& gate;
    ActivityLog& log;
    const OptionsValues& options;  // the run's, as it started
    const Endpoints& endpoints;
    std::string pictureFolder;  // GBK path

    XmlDocument& xml;
    RegexMatcher& pictureMatcher;
    RegexMatcher& characterMatcher;

    // Where the steps put why the item was not copied; none given: not kept.
    ItemFailures* failures = nullptr;
    RetryWaits retryWaits = defaultRetryWaits();
    RunNotices* notices = nullptr;
    // How the run references description pictures; none given: this computer's paths.
    const PictureReferences* references = nullptr;
    // The worker's open connections; none given: each request opens its own.
    ConnectionCache* connections = nullptr;
    // The item's picture downloads; none given: each one made when asked for, on connections.
    PictureDownloads* downloads = nullptr;
    // Where a call made ahead of its item keeps its log lines; none given: the log.
    HeldLines* heldLines = nullptr;

    // The run's CSV version, which its options carry.
    OutputVersion version() const { return options.outputVersion; }
    // Appends TimeText and the message, unless the run has been stopped.
    void logTimed(std::string_view message) const;
    std::string position() const;  // "r/N"
    void fail(ItemFailure failure) const;
    // Announces a picture download that a step will make, so that it can start early.
    void expectPicture(const std::string& address) const;
};

}  // namespace quill
