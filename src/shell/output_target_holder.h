#pragma once
// The window's OutputTarget, read by the run's workers whenever they need it. The path box
// changes csvPath alone on every edit; the folder part and base name change only at start-up
// and through "浏览".

#include <mutex>
#include <string>

#include "engine/output_target.h"

namespace quill::shell {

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
    void setCsvPath(std::string csvPath) {
        std::lock_guard lock(mutex_);
        target_.csvPath = std::move(csvPath);
    }

  private:
    mutable std::mutex mutex_;
    OutputTarget target_;
};

}  // namespace quill::shell
