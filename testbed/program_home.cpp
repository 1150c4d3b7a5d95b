/*
 * Lays out a program folder on disk from a sandbox's addresses, catalogue and credentials.
 * writeProgramHome creates the options folder first, since two of the files go there, then writes
 * the three files in turn. The first step that fails ends the call with its message, and files
 * written before it stay.
 */
#include "program_home.h"

#include <filesystem>
#include <fstream>

#include "market_pages.h"

namespace quill::sandbox {
namespace {

bool writeFile(const std::filesystem::path& path, const std::string& bytes) {
    // Binary mode keeps CR LF and GBK bytes as given. A failed open leaves the stream in a failed
    // state, so the one test at the end covers it too.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string valueOf(const std::vector<std::pair<std::string, std::string>>& addresses,
                    const std::string& name) {
    // An unknown name gives empty text, not an error.
    for (const auto& [key, value] : addresses) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

}  // namespace

std::string writeProgramHome(const std::string& dir,
                             const std::vector<std::pair<std::string, std::string>>& addresses,
                             const Catalogue& catalogue,
                             const std::vector<Credential>& credentials) {
    const std::filesystem::path home(dir);
    std::error_code failure;
    // With an error_code this does not throw for a file system error, and a folder that already
    // exists is no failure.
    std::filesystem::create_directories(home / "options", failure);
    if (failure) {
        return "cannot create " + (home / "options").string() + ": " + failure.message();
    }
    const std::string endpoints = "[ENDPOINTS]\r\ngateway=" + valueOf(addresses, "gateway") +
                                  "\r\nitem_host=" + valueOf(addresses, "item_host") +
                                  "\r\nmall_item_host=" + valueOf(addresses, "mall_item_host") +
                                  "\r\nvendor_base=" + valueOf(addresses, "vendor_base") + "\r\n";
    if (!writeFile(home / "options" / "endpoints.ini", endpoints)) {
        return "cannot write endpoints.ini";
    }
    if (!writeFile(home / "options" / "app2.xml", app2Xml(credentials))) {
        return "cannot write app2.xml";
    }
    // Rows as an item intake lists them (the page title as name), for items whose names hold
    // no "|", so that every line splits into exactly four cells.
    std::string list;
    int rows = 0;
    for (const auto& item : catalogue.items()) {
        // Counts rows written, not items seen, so skipped items do not use up the six.
        if (rows == 6) {
            break;
        }
        if (item.title.find('|') != std::string::npos) {
            continue;
        }
        // The link goes to item_host, so the title is asked for with mall false.
        list += itemPageTitle(item, false) + "||" + item.numIid + "||" + item.price + "||http://" +
                valueOf(addresses, "item_host") + "/item.htm?id=" + item.numIid + "\r\n";
        ++rows;
    }
    if (!writeFile(home / "sample-list.txt", list)) {
        return "cannot write sample-list.txt";
    }
    return {};
}

}  // namespace quill::sandbox
