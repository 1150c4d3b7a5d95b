#pragma once
// Where a run writes: the CSV file and the picture folder named after it.

#include <optional>
#include <string>
#include <string_view>

#include "common/problem.h"

namespace quill {

struct OutputTarget {
    std::string csvPath;        // GBK path of the CSV file
    std::string folderPart;     // csvPath up to and including its last "/"
    std::string baseName;       // the file name up to its first "."
    std::string pictureFolder;  // folderPart followed by baseName

    // Derives folderPart, baseName and pictureFolder from a path: "/shop/out.old.csv" puts
    // its pictures into "/shop/out".
    static OutputTarget fromPath(std::string path);
};

// A path chosen by the user: ".csv" appended when the path holds no "." at all. Without a
// base name the target's csvPath is emptied and the problem is returned.
struct ChosenOutput {
    OutputTarget target;
    std::optional<Problem> problem;
};
ChosenOutput chooseOutputPath(std::string path);

// A file beside the CSV file: its path without ".csv" (any letter case), then the ending
// (".failed.txt", ".zip"). Other names keep theirs and get the ending added.
std::string besideCsv(const std::string& csvPath, std::string_view ending);

// The default: the program's folder, "/csv", the seconds stamp, ".csv"; a later stamp when
// the file, its journal or its picture folder is there already.
OutputTarget defaultOutputTarget(const std::string& programFolder);

}  // namespace quill
