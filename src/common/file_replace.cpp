#include "common/file_replace.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "common/native_path.h"

namespace quill {

bool replaceFileContent(const std::string& gbkPath, const std::vector<std::string_view>& pieces) {
    const std::string target = nativePath(gbkPath);
    const std::string temporary = target + ".part" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            return false;
        }
        for (std::string_view piece : pieces) {
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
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
