/*
 * Fetches the sandbox's catalogue listing and takes it apart in two stages: catalogueLines()
 * splits the text into cells and keeps the lines of one kind, and catalogueItems() turns the
 * "item" lines into facts keyed by id. The listing is requested anew on each call, and nothing is
 * cached.
 */
#include "support/catalogue_items.h"

#include <sstream>
#include <stdexcept>

namespace quill::test {

std::vector<std::vector<std::string>> catalogueLines(const SandboxProcess& sandbox,
                                                     std::string_view kind) {
    const SandboxReply reply = SandboxProcess::get(sandbox.base() + "control/catalogue");
    if (reply.status != 200) {
        throw std::runtime_error("the sandbox's catalogue listing did not answer");
    }
    std::vector<std::vector<std::string>> found;
    std::istringstream lines(reply.body);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        std::istringstream in(line);
        // An empty cell between two tabs is kept, so later cells hold their places; a blank line
        // gives no cells at all, hence the check before cells[0].
        for (std::string cell; std::getline(in, cell, '\t');) {
            cells.push_back(cell);
        }
        if (!cells.empty() && cells[0] == kind) {
            found.push_back(std::move(cells));
        }
    }
    return found;
}

std::map<std::string, CatalogueItemFacts> catalogueItems(const SandboxProcess& sandbox) {
    std::map<std::string, CatalogueItemFacts> items;
    for (const std::vector<std::string>& cells : catalogueLines(sandbox, "item")) {
        if (cells.size() < 2) {
            continue;
        }
        // A repeated id updates the same entry, and facts the line does not name keep their
        // defaults.
        CatalogueItemFacts& facts = items[cells[1]];
        for (std::size_t i = 2; i < cells.size(); ++i) {
            const std::string& cell = cells[i];
            // "num=5" gives eq 3, name "num" and value "5". Without a '=' the whole cell is the
            // name and the value is empty.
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
    // An empty map would let a test that loops over the items pass without checking anything.
    if (items.empty()) {
        throw std::runtime_error("the sandbox's catalogue listing holds no item");
    }
    return items;
}

}  // namespace quill::test
