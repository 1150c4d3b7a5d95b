#pragma once
// What the sandbox's catalogue says of each item (its /control/catalogue listing), to tie a
// CSV row to the item it claims to be.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/sandbox_process.h"

namespace quill::test {

struct CatalogueItemFacts {
    std::string price;
    std::string cid;
    std::string num;
    int mainPictures = 0;
    int propertyPictures = 0;
};

// The lines of the listing whose first cell is kind ("item", "shop", "entry", "category",
// "picture"), split at tabs; throws std::runtime_error when the listing cannot be read.
std::vector<std::vector<std::string>> catalogueLines(const SandboxProcess& sandbox,
                                                     std::string_view kind);

// By item id; throws std::runtime_error when the listing cannot be read.
std::map<std::string, CatalogueItemFacts> catalogueItems(const SandboxProcess& sandbox);

}  // namespace quill::test
