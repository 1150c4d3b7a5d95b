#pragma once
// One worker's item context without a run around it: the steps of one item can be run and
// their log lines read back.

#include <gtest/gtest.h>

#include "common/activity_log.h"
#include "common/clock.h"
#include "engine/item_context.h"

namespace quill::test {

class ItemContextFixture : public ::testing::Test {
  protected:
    ItemContextFixture() { log_.addListener(&recorder_); }
    ~ItemContextFixture() override { log_.removeListener(&recorder_); }

    // Takes the options as they stand, as a run does at its start.
    ItemContext context() {
        values_ = options_.snapshot();
        return ItemContext{1,
                           2,
                           3,
                           gate_,
                           log_,
                           values_,
                           endpoints_,
                           pictureFolder_,
                           xml_,
                           pictureMatcher_,
                           characterMatcher_};
    }
    // The log so far as UTF-8, lines joined.
    std::string logText() const;

    // Log lines start with "2013年6月18日9时5分7秒".
    FixedClock clock_{{2013, 6, 18, 9, 5, 7}};
    ScopedClock scopedClock_{clock_};
    RunGate gate_;
    ActivityLog log_;
    ActivityLogRecorder recorder_;
    Options options_;
    OptionsValues values_;
    Endpoints endpoints_;
    std::string pictureFolder_;
    XmlDocument xml_;
    RegexMatcher pictureMatcher_;
    RegexMatcher characterMatcher_;
};

}  // namespace quill::test
