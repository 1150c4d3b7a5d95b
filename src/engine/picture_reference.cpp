#include "engine/picture_reference.h"

#include <filesystem>

#include "common/gbk_search.h"
#include "common/native_path.h"
#include "common/windows_folder.h"

namespace quill {

PictureReferences::PictureReferences(std::string_view pictureFolder)
    : prefix_("file://" + std::string(pictureFolder) + "/") {}

PictureReferences::PictureReferences(const OptionsValues& settings, std::string_view pictureFolder)
    : PictureReferences(pictureFolder) {
    if (settings.referenceStyle == ReferenceStyle::Wine) {
        std::error_code error;
        const std::filesystem::path absolute =
            std::filesystem::absolute(nativePath(pictureFolder), error);
        const std::string path = error ? std::string(pictureFolder) : gbkPath(absolute.string());
        prefix_ = "file:///Z:" + replaceAll(path, "/", "\\") + "\\";
        separator_ = '\\';
    } else if (settings.referenceStyle == ReferenceStyle::WindowsFolder) {
        const std::string folder = windowsFolder(settings.referenceFolder);
        if (folder.empty()) {
            return;
        }
        const std::size_t slash = gbkFindLast(pictureFolder, "/");
        const std::string_view name =
            slash == npos ? pictureFolder : pictureFolder.substr(slash + 1);
        prefix_ = "file:///" + folder + std::string(name) + "\\";
        separator_ = '\\';
    }
}

std::string PictureReferences::operator()(std::string_view itemFolder,
                                          std::string_view file) const {
    return prefix_ + std::string(itemFolder) + separator_ + std::string(file);
}

}  // namespace quill
