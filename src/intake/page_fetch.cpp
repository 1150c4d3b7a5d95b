/*
 * Fetches one page through httpFetch, which fills the answer's outcome through a pointer, while
 * the returned body goes through pageText.
 */
#include "intake/page_fetch.h"

#include "intake/page_text.h"
#include "web/http_fetch.h"

namespace quill {

PageAnswer fetchWebPage(const std::string& address, const std::stop_token& stop) {
    PageAnswer answer;
    HttpFetchOptions options;
    options.stop = stop;
    options.outcome = &answer.outcome;
    answer.text = pageText(httpFetch(address, options));
    return answer;
}

}  // namespace quill
