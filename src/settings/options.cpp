/*
 * Guards the settings with one mutex; snapshot hands out a copy, which later edits don't change.
 */
#include "settings/options.h"

#include "settings/options_table.h"

namespace quill {

Options::Options() : values_(formDefaults()) {}

OptionsValues Options::snapshot() const {
    std::lock_guard lock(mutex_);
    return values_;
}

void Options::replace(const OptionsValues& values) {
    std::lock_guard lock(mutex_);
    values_ = values;
}

}  // namespace quill
