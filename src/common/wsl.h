#pragma once
// Windows Subsystem for Linux: whether the program runs under it, and the Windows folder that
// a path under its drive mounts ("/mnt/d/…") names.

#include <string>
#include <string_view>

namespace quill {

// What the system says, read once; tests make their own.
struct WslSigns {
    std::string kernelRelease;   // /proc/sys/kernel/osrelease
    bool distroNameSet = false;  // WSL_DISTRO_NAME
    bool interopSet = false;     // WSL_INTEROP
};

WslSigns readWslSigns();

// WSL's kernels name Microsoft in their release ("…-microsoft-standard-WSL2", WSL 1's
// "…-Microsoft"); WSL sets its variables in every process it starts.
bool runsUnderWsl(const WslSigns& signs);

// "/mnt/d/淘宝/x" as "D:\淘宝\x\" (GBK in, GBK out); empty for a path outside the drive
// mounts or with a name Windows refuses (common/windows_folder.h).
std::string wslWindowsFolder(std::string_view linuxFolder);

}  // namespace quill
