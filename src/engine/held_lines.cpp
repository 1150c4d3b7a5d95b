#include "engine/held_lines.h"

namespace quill {

void HeldLines::write(std::string line) {
    {
        std::lock_guard lock(mutex_);
        if (!released_) {
            lines_.push_back(std::move(line));
            return;
        }
    }
    gate_.outputLine(log_, std::move(line));
}

void HeldLines::release() {
    // Released only once nothing is left kept: a line written while the kept ones go out
    // waits its turn behind them.
    for (;;) {
        std::vector<std::string> kept;
        {
            std::lock_guard lock(mutex_);
            if (lines_.empty()) {
                released_ = true;
                return;
            }
            kept.swap(lines_);
        }
        for (std::string& line : kept) {
            gate_.outputLine(log_, std::move(line));
        }
    }
}

void HeldLines::reset() {
    std::lock_guard lock(mutex_);
    lines_.clear();
    released_ = false;
}

}  // namespace quill
