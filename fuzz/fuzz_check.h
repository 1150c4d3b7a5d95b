#pragma once
// What the fuzz targets share: the property check that names its line, and a scratch file of
// the process's own.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace fuzz {

// Stops with the line of the property that failed.
inline void check(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "property of line %d failed\n", line);
        std::abort();
    }
}

// "$TMPDIR/<name>.<pid><ending>" (/tmp without TMPDIR), the same for every call.
inline std::string scratchPath(std::string_view name, std::string_view ending) {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/" +
           std::string(name) + "." + std::to_string(::getpid()) + std::string(ending);
}

inline void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fuzz
