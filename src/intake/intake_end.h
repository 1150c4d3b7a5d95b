#pragma once
// What one "添加到列表" got: the walk's tally, for its end line and for the front ends.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/problem.h"
#include "intake/intake_mode.h"

namespace quill {

struct IntakeEnd {
    IntakeMode mode = IntakeMode::None;
    bool walked = false;           // a shop or category walk ran
    int pagesExpected = 0;         // the walk's pages
    int pagesRead = 0;             // read as listing pages
    int pagesFailed = 0;           // no listing page after every try (the first page included)
    std::size_t added = 0;         // rows added to the list
    std::size_t skipped = 0;       // rows left out: their item was in the list already
    bool stopped = false;          // the seller stopped it
    std::int64_t announced = -1;   // the shop's own count of items, -1 when it gave none
    std::optional<Problem> proxy;  // the proxy did not answer: no page was asked for

    // The list may lack items the shop has.
    bool mayBeShort() const { return pagesFailed > 0; }
};

// Told once an intake is over, its walk included; not when the program closes meanwhile.
using IntakeEndHandler = std::function<void(const IntakeEnd&)>;

// The log lines that close an intake (GBK, each ending in CR LF, without time stamps): the
// duplicates left out, then for a walk its tally and, when the shop announced more items than
// the walk found, how many fewer.
std::vector<std::string> intakeEndLines(const IntakeEnd& end);

}  // namespace quill
