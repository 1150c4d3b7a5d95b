#pragma once
// Reading one shop, category or item page for the intake.

#include <functional>
#include <stop_token>
#include <string>

#include "web/transfer_outcome.h"

namespace quill {

struct PageAnswer {
    std::string text;  // the body through pageText; empty when nothing came
    TransferOutcome outcome;
};

// Reads one page. A stop request cancels it.
using PageFetch =
    std::function<PageAnswer(const std::string& address, const std::stop_token& stop)>;

// httpFetch, the body through pageText.
PageAnswer fetchWebPage(const std::string& address, const std::stop_token& stop);

}  // namespace quill
