#pragma once
// The "file:///" references a description holds for its stored pictures: where Taobao
// Assistant will find the picture folder on the computer that imports the CSV file.

#include <string>
#include <string_view>

#include "settings/options.h"

namespace quill {

class PictureReferences {
  public:
    // This computer: "file://" and the picture folder's path as it stands.
    explicit PictureReferences(std::string_view pictureFolder);
    // The style chosen in the settings, for a run's picture folder:
    // - Wine: "file:///Z:" and the folder's absolute path with "\" for "/";
    // - a Windows folder: "file:///", that folder (common/windows_folder.h) and the picture
    //   folder's own name, with "\" (a folder that is not one: this computer's style).
    PictureReferences(const OptionsValues& settings, std::string_view pictureFolder);

    // The reference to a file in an item's folder, as it is written into a description's
    // attribute: "%", "#" and "?" of the path percent-encoded, then "&", quotes, "<" and ">"
    // HTML-escaped, so that an HTML reader and then a file URL reader get the path back. GBK.
    std::string operator()(std::string_view itemFolder, std::string_view file) const;
    // What every reference begins with, unencoded: two runs with the same one refer alike.
    const std::string& prefix() const { return prefix_; }
    // The same as a reference writes it: what every written reference begins with.
    std::string writtenPrefix() const;

  private:
    std::string written(std::string_view path) const;
    std::string prefix_;            // up to and including the separator after the picture folder
    std::size_t schemeLength_ = 0;  // "file://", "file:///" or "file:///Z:" before the path
    char separator_ = '/';
};

// The picture place a written reference names: its beginning up to the item folder (the
// reference without its last two parts). Empty for text that is no reference.
std::string writtenPlaceOf(std::string_view reference);

}  // namespace quill
