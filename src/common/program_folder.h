#pragma once
// The program's folder: where options/ and the default output live. A portable copy keeps them
// in the folder of its executable; a copy installed with `cmake --install` (its executable sits
// in <prefix>/bin beside <prefix>/share/quillmor/installed) cannot write there and keeps them in
// the user's data folder instead. A front end given --home uses that folder.

#include <string>

namespace quill {

// The folder of the running executable, as a GBK path without a trailing "/".
std::string executableFolder();

// The program's folder for this executable, as a GBK path without a trailing "/". For an
// installed copy the folder is created (with options/) when missing.
std::string programFolder();

// The folder a front end works in: the DIR of --home as given on the command line (UTF-8),
// made absolute against the working folder and normal, without a trailing "/"; the
// program's folder when the argument is empty. A GBK path.
std::string resolveProgramFolder(const std::string& homeArgument);

// The rule behind programFolder, without touching the file system beyond the marker test:
// installed is whether the marker was found; xdgDataHome and home are the environment's
// values (null when unset). Empty when an installed copy has no usable home.
std::string programFolderFor(const std::string& executableFolder, bool installed,
                             const char* xdgDataHome, const char* home);

// Where an installed copy's marker file lies, relative to its executable's folder.
inline constexpr const char* kInstalledMarker = "../share/quillmor/installed";

}  // namespace quill
