#pragma once
// --write-home: a ready program folder whose settings point at one running sandbox.
//
//   DIR/options/endpoints.ini   [ENDPOINTS] gateway, item_host, mall_item_host, vendor_base
//   DIR/options/app2.xml        the sandbox's credential list
//   DIR/sample-list.txt         a few items as list file lines (name||itemId||price||address)
//
// Files are GBK with CR LF line ends.

#include <string>
#include <utility>
#include <vector>

#include "catalogue.h"
#include "credentials.h"

namespace quill::sandbox {

// addresses: the sandbox's printed name/value pairs. Returns the empty text on success, else
// what failed.
std::string writeProgramHome(const std::string& dir,
                             const std::vector<std::pair<std::string, std::string>>& addresses,
                             const Catalogue& catalogue,
                             const std::vector<Credential>& credentials);

}  // namespace quill::sandbox
