/*
 * Splits a CSV path into its folder, base name and picture folder, and settles which path a run
 * writes to. A chosen path and a default one both go through fromPath, which works on the text
 * alone; only the default is compared with what is on the disk.
 */
#include "engine/output_target.h"

#include <filesystem>

#include "common/gbk_search.h"
#include "common/native_path.h"
#include "common/time_text.h"

namespace quill {

OutputTarget OutputTarget::fromPath(std::string path) {
    OutputTarget target;
    const std::size_t slash = gbkFindLast(path, "/");
    target.folderPart = slash == npos ? std::string() : path.substr(0, slash + 1);
    const std::string fileName = slash == npos ? path : path.substr(slash + 1);
    // A name without a dot, or starting with one, leaves baseName empty, and pictureFolder is then
    // just folderPart.
    const std::size_t dot = gbkFind(fileName, ".");
    target.baseName = dot == npos ? std::string() : fileName.substr(0, dot);
    target.pictureFolder = target.folderPart + target.baseName;
    // Moved last, since the parts above are cut from path.
    target.csvPath = std::move(path);
    return target;
}

ChosenOutput chooseOutputPath(std::string path) {
    // The dot of a folder on the way ("my.project/shop") is not the file's.
    const std::size_t slash = gbkFindLast(path, "/");
    if (!gbkContains(
            slash == npos ? std::string_view(path) : std::string_view(path).substr(slash + 1),
            ".")) {
        path += ".csv";
    }
    ChosenOutput chosen{OutputTarget::fromPath(std::move(path)), std::nullopt};
    // "/shop/" has become "/shop/.csv" by now, whose base name is empty.
    if (chosen.target.baseName.empty()) {
        chosen.target.csvPath.clear();
        chosen.problem = Problem{ProblemCode::OutputNameInvalid, {}};
    }
    return chosen;
}

std::string besideCsv(const std::string& csvPath, std::string_view ending) {
    std::string stem = csvPath;
    // The size test comes first because the substr offset would wrap around on a shorter path.
    // "a.CSV" with ".zip" gives "a.zip", "a.txt" gives "a.txt.zip".
    if (stem.size() >= 4 && asciiLower(std::string_view(stem).substr(stem.size() - 4)) == ".csv") {
        stem.resize(stem.size() - 4);
    }
    return stem + std::string(ending);
}

OutputTarget defaultOutputTarget(const std::string& programFolder) {
    // Never a name an earlier run used: its file, journal or pictures would be taken over.
    const long long now = std::stoll(unixTimeText(TimeUnit::Seconds));
    for (long long stamp = now;; ++stamp) {
        OutputTarget target =
            OutputTarget::fromPath(programFolder + "/csv" + std::to_string(stamp) + ".csv");
        std::error_code error;
        const bool used = std::filesystem::exists(nativePath(target.csvPath), error) ||
                          std::filesystem::exists(nativePath(target.csvPath + ".journal"), error) ||
                          std::filesystem::exists(nativePath(target.pictureFolder), error);
        // Bounds the search: the stamp 100001 past the starting one is returned whether used or
        // not.
        if (!used || stamp - now > 100000) {
            return target;
        }
    }
}

}  // namespace quill
