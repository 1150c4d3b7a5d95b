#include "support/catalogue_items.h"

#include <sstream>
#include <stdexcept>

namespace quill::test {

std::map<std::string, CatalogueItemFacts> catalogueItems(const SandboxProcess& sandbox) {
    const SandboxReply reply = SandboxProcess::get(sandbox.base() + "control/catalogue");
    if (reply.status != 200) {
        throw std::runtime_error("the sandbox's catalogue listing did not answer");
    }
    std::map<std::string, CatalogueItemFacts> items;
    std::istringstream lines(reply.body);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream cells(line);
        std::string kind, id;
        std::getline(cells, kind, '\t');
        if (kind != "item" || !std::getline(cells, id, '\t')) {
            continue;
        }
        CatalogueItemFacts& facts = items[id];
        for (std::string cell; std::getline(cells, cell, '\t');) {
            const std::size_t eq = cell.find('=');
            const std::string name = cell.substr(0, eq);
            const std::string value = eq == std::string::npos ? "" : cell.substr(eq + 1);
            if (name == "price") {
                facts.price = value;
            } else if (name == "cid") {
                facts.cid = value;
            } else if (name == "num") {
                facts.num = value;
            } else if (name == "main_pictures") {
                facts.mainPictures = std::stoi(value);
            } else if (name == "property_pictures") {
                facts.propertyPictures = std::stoi(value);
            }
        }
    }
    if (items.empty()) {
        throw std::runtime_error("the sandbox's catalogue listing holds no item");
    }
    return items;
}

}  // namespace quill::test
