#pragma once
// The output target in force: the front end sets it (the path box, --out), a run's workers
// read it when they need it. Read and written whole under the lock.

#include <mutex>
#include <string>

#include "engine/output_target.h"

namespace quill {

class OutputTargetHolder {
  public:
    OutputTarget get() const {
        std::lock_guard lock(mutex_);
        return target_;
    }
    void set(OutputTarget target) {
        std::lock_guard lock(mutex_);
        target_ = std::move(target);
    }
    // A path typed into the box: only the CSV path changes.
    void setCsvPath(std::string csvPath) {
        std::lock_guard lock(mutex_);
        target_.csvPath = std::move(csvPath);
    }

  private:
    mutable std::mutex mutex_;
    OutputTarget target_;
};

}  // namespace quill
