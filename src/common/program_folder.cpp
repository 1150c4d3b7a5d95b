#include "common/program_folder.h"

#include <unistd.h>

#include <climits>

#include "common/native_path.h"

namespace quill {

std::string executableFolder() {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) {
        return ".";
    }
    std::string path(buffer, static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    return gbkPath(slash == 0 ? "/" : path.substr(0, slash));
}

}  // namespace quill
