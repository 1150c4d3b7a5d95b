#pragma once
// Pages the marketplace's front end answers with in place of the service behind it: the
// Tengine error pages and the anti-robot guard's verification page.

#include <string>

namespace quill::sandbox {

const std::string& serverErrorPage();  // 500
const std::string& unavailablePage();  // 503

// A login form under a slider check, UTF-8: what a client that calls too eagerly gets
// instead of the XML it asked for.
const std::string& verificationPage();

}  // namespace quill::sandbox
