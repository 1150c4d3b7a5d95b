#pragma once
// A zip file read back by Python's zipfile, a reader that is not the one that wrote it.

#include <map>
#include <string>

namespace quill::test {

struct ZipEntry {
    bool folder = false;
    bool utf8Flag = false;  // general purpose bit 11: the name is UTF-8
    std::string md5;        // of the content, 32 lower-case digits; empty for a folder
};

// Every entry by its name as the reader shows it (UTF-8); empty when the file is no zip.
std::map<std::string, ZipEntry> readZip(const std::string& path);

}  // namespace quill::test
