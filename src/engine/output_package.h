#pragma once
// The package a seller carries to the computer with Taobao Assistant: one zip file holding
// the CSV file and its picture folder, with UTF-8 names that Windows' own archive reader and
// the common archive tools show as they are.

#include <optional>
#include <string>

#include "common/problem.h"
#include "engine/output_target.h"

namespace quill {

// Beside the CSV file: its name without ".csv" (any letter case) and ".zip".
std::string packagePath(const std::string& csvPath);

// Writes the package of the target: the CSV file under its own name and every folder and
// regular file of the picture folder under the picture folder's name, "/" between the
// parts. Pictures are stored as they are (they are compressed already), the CSV file is
// deflated. An existing package is replaced only once the new one is whole.
// Nothing when written; else the problem: no CSV file, a run writing it, a name that cannot
// go into a package (one holding "\\"), or a package that cannot be written.
[[nodiscard]] std::optional<Problem> writePackage(const OutputTarget& target);

}  // namespace quill
