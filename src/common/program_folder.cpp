/*
 * Works out the folder the program keeps its data in. programFolder finds the executable's folder,
 * tests for the marker and lets programFolderFor choose, then creates the folder for an installed
 * copy; resolveProgramFolder goes that way only when its argument is empty. File system calls take
 * native names, while the functions return GBK paths.
 */
#include "common/program_folder.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/native_path.h"

namespace quill {

std::string executableFolder() {
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) {
        return ".";
    }
    std::string path(buffer, static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    // For an executable directly under the root the slash is at 0, and the cut would leave an
    // empty path.
    return gbkPath(slash == 0 ? "/" : path.substr(0, slash));
}

std::string programFolderFor(const std::string& executableFolder, bool installed,
                             const char* xdgDataHome, const char* home) {
    if (!installed) {
        return executableFolder;
    }
    const auto withoutTrailingSlashes = [](std::string path) {
        while (!path.empty() && path.back() == '/') {
            path.pop_back();
        }
        return path;
    };
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    std::string base;
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
        base = withoutTrailingSlashes(xdgDataHome);
    } else if (home != nullptr && home[0] == '/') {
        base = withoutTrailingSlashes(home) + "/.local/share";
    } else {
        return {};
    }
    // "/data/" was cut to "/data", giving "/data/quillmor". A home of "/" was cut to nothing and
    // gives "/.local/share/quillmor".
    return gbkPath(base + "/quillmor");
}

std::string programFolder() {
    const std::string exe = executableFolder();
    std::error_code error;
    const bool installed =
        std::filesystem::is_regular_file(nativePath(exe) + "/" + kInstalledMarker, error);
    std::string folder =
        programFolderFor(exe, installed, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (folder.empty()) {
        return exe;  // no home to write to: behave as a portable copy
    }
    if (installed) {
        // With the error code a failure does not throw, and the folder's path is returned all the
        // same.
        std::filesystem::create_directories(nativePath(folder) + "/options", error);
    }
    return folder;
}

std::string resolveProgramFolder(const std::string& homeArgument) {
    if (homeArgument.empty()) {
        return programFolder();
    }
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(homeArgument, error);
    if (error) {
        absolute = homeArgument;  // no working folder: take the argument as it is
    }
    // From /home/a, "../b/" becomes "/home/b/" here; the loop then drops the slash but keeps a
    // lone "/".
    std::string home = absolute.lexically_normal().string();
    while (home.size() > 1 && home.back() == '/') {
        home.pop_back();
    }
    return gbkPath(home);
}

}  // namespace quill
