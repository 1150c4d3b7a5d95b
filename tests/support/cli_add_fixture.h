#pragma once
// quillmor-cli add as a seller runs it, for its end-to-end tests: a program folder that the
// sandbox marketplace writes, the list file in it, and what the sandbox put on a shop's pages.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "intake/list_file.h"
#include "support/program_run.h"
#include "support/sandbox_process.h"
#include "support/temp_folder.h"

namespace quill {

struct CatalogueEntry {
    std::string price;
    bool readable = false;
};

class CliAdd : public ::testing::Test {
  protected:
    CliAdd() : sandbox_({"--write-home", home_.path()}) {}

    test::ProgramResult add(const std::string& mode, const std::string& address) {
        return test::runProgram(QUILLMOR_CLI_BIN, {"--home", home_.path(), "add", "--mode", mode,
                                                   "--list", home_.file("list.txt"), address});
    }
    std::vector<ItemListRow> rows() const { return readListFile(home_.file("list.txt")).rows; }

    std::vector<ItemListRow> rowsById() const {
        std::vector<ItemListRow> list = rows();
        std::sort(list.begin(), list.end(),
                  [](const ItemListRow& a, const ItemListRow& b) { return a.itemId < b.itemId; });
        return list;
    }

    // The entries the sandbox put on a shop's pages, by item id.
    std::map<std::string, CatalogueEntry> shopEntries(const std::string& shop) const {
        std::map<std::string, CatalogueEntry> entries;
        std::istringstream listing(
            test::SandboxProcess::get(sandbox_.base() + "control/catalogue").body);
        for (std::string line; std::getline(listing, line);) {
            std::istringstream fields(line);
            std::string kind, name, page, id, price, readable;
            fields >> kind >> name >> page >> id >> price >> readable;
            if (kind == "entry" && name == shop) {
                entries[id] = {price.substr(6), readable == "readable=1"};
            }
        }
        return entries;
    }
    static int count(const std::string& text, const std::string& part) {
        int n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++n;
        }
        return n;
    }

    test::TempFolder home_;
    test::SandboxProcess sandbox_;
};

}  // namespace quill
