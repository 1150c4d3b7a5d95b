/*
 * Gathers the signs of WSL apart from judging them, so the judgement depends on its argument
 * alone, and translates drive mount paths by text without touching the disk.
 */
#include "common/wsl.h"

#include <cstdlib>
#include <fstream>

#include "common/gbk_search.h"
#include "common/windows_folder.h"

namespace quill {

WslSigns readWslSigns() {
    WslSigns signs;
    std::ifstream release("/proc/sys/kernel/osrelease");
    // If the file cannot be read, the release stays empty and only the variables count.
    std::getline(release, signs.kernelRelease);
    signs.distroNameSet = std::getenv("WSL_DISTRO_NAME") != nullptr;
    signs.interopSet = std::getenv("WSL_INTEROP") != nullptr;
    return signs;
}

bool runsUnderWsl(const WslSigns& signs) {
    const std::string release = asciiLower(signs.kernelRelease);
    return signs.distroNameSet || signs.interopSet || release.find("microsoft") != npos ||
           release.find("wsl") != npos;
}

std::string wslWindowsFolder(std::string_view linuxFolder) {
    constexpr std::string_view kMounts = "/mnt/";
    // At least one character must follow "/mnt/", or there is no drive letter to read below.
    if (!linuxFolder.starts_with(kMounts) || linuxFolder.size() < kMounts.size() + 1) {
        return {};
    }
    const char drive = linuxFolder[kMounts.size()];
    const std::string_view rest = linuxFolder.substr(kMounts.size() + 1);
    const bool letter = (drive >= 'a' && drive <= 'z') || (drive >= 'A' && drive <= 'Z');
    // The letter must be a whole path part: "/mnt/data" has "ata" after its "d" and is refused.
    if (!letter || (!rest.empty() && rest.front() != '/')) {
        return {};
    }
    const char upper = drive >= 'a' ? static_cast<char>(drive - 'a' + 'A') : drive;
    // The leading "/" of rest is dropped, as "D:\" already ends in a separator; keeping it would
    // make an empty part, which windowsFolder refuses.
    return windowsFolder(std::string(1, upper) + ":\\" +
                         std::string(rest.empty() ? rest : rest.substr(1)));
}

}  // namespace quill
