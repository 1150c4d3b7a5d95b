#include "support/zip_listing.h"

#include <sstream>

#include "support/program_run.h"

namespace quill::test {

std::map<std::string, ZipEntry> readZip(const std::string& path) {
    static const char* kScript = R"(
import hashlib, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for i in z.infolist():
        digest = '' if i.is_dir() else hashlib.md5(z.read(i)).hexdigest()
        line = '%d\t%d\t%s\t%s\n' % (i.is_dir(), (i.flag_bits >> 11) & 1, digest, i.filename)
        sys.stdout.buffer.write(line.encode('utf-8'))
)";
    const ProgramResult result = runProgram("/usr/bin/python3", {"-c", kScript, path});
    std::map<std::string, ZipEntry> entries;
    if (result.exitStatus != 0) {
        return entries;
    }
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string folder, flag, md5, name;
        std::getline(fields, folder, '\t');
        std::getline(fields, flag, '\t');
        std::getline(fields, md5, '\t');
        std::getline(fields, name);
        entries[name] = {folder == "1", flag == "1", md5};
    }
    return entries;
}

}  // namespace quill::test
