#include "engine/csv_file.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "common/native_path.h"
#include "engine/csv_row.h"

namespace quill {

bool writeCsvFile(const std::string& gbkPath, int version, const std::vector<std::string>& rows) {
    const std::string target = nativePath(gbkPath);
    const std::string temporary = target + ".part" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            return false;
        }
        const std::string& header = csvHeader(version);
        out.write(header.data(), static_cast<std::streamsize>(header.size()));
        for (const std::string& row : rows) {
            out.write(row.data(), static_cast<std::streamsize>(row.size()));
        }
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace quill
