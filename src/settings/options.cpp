#include "settings/options.h"

namespace quill {

OptionsValues Options::snapshot() const {
    std::lock_guard lock(mutex_);
    return values_;
}

void Options::replace(const OptionsValues& values) {
    std::lock_guard lock(mutex_);
    values_ = values;
}

}  // namespace quill
