#pragma once
// Log lines written ahead of their place: a call made for a worker's next item keeps what it
// says until the worker starts that item, so that each item's lines follow its first line.

#include <mutex>
#include <string>
#include <vector>

#include "common/activity_log.h"
#include "engine/run_gate.h"

namespace quill {

class HeldLines {
  public:
    HeldLines(RunGate& gate, ActivityLog& log) : gate_(gate), log_(log) {}

    // Kept until release(); after it, appended at once. Nothing once the run is stopped.
    void write(std::string line);
    // Appends the lines kept so far, in order; the lines written from now on go straight to
    // the log.
    void release();
    // Drops the kept lines and holds the next ones again.
    void reset();

  private:
    RunGate& gate_;
    ActivityLog& log_;
    std::mutex mutex_;  // guards lines_ and released_; never held while the log is written
    std::vector<std::string> lines_;
    bool released_ = false;
};

}  // namespace quill
