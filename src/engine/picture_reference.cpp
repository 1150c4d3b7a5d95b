/*
 * Builds the file URL by which a description refers to a stored picture, and cuts such a reference
 * back to its picture folder. The constructors settle prefix_, schemeLength_ and separator_, which
 * must always agree. operator() and writtenPrefix() hand the part after the scheme to written(),
 * which encodes it. writtenPlaceOf() works on the encoded text, so its result can be compared with
 * writtenPrefix() directly.
 */
#include "engine/picture_reference.h"

#include <filesystem>

#include "common/gbk_search.h"
#include "common/native_path.h"
#include "common/percent_encoding.h"
#include "common/windows_folder.h"

namespace quill {
namespace {

// A file URL reader ends the path at "#" or "?" and decodes "%": those three are sent encoded.
// None of them is a GBK trail byte, so byte by byte is character by character.
std::string fileUrlPath(std::string_view path) {
    return percentEncoded(
        path, [](unsigned char byte) { return byte == '%' || byte == '#' || byte == '?'; });
}

// As the value of a quoted HTML attribute: an HTML reader gives back exactly the text.
std::string htmlAttributeValue(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

PictureReferences::PictureReferences(std::string_view pictureFolder)
    : prefix_("file://" + std::string(pictureFolder) + "/"), schemeLength_(7) {}

PictureReferences::PictureReferences(const OptionsValues& settings, std::string_view pictureFolder)
    : PictureReferences(pictureFolder) {
    if (settings.referenceStyle == ReferenceStyle::Wine) {
        std::error_code error;
        // When no absolute path can be had, the folder is used as it was given.
        const std::filesystem::path absolute =
            std::filesystem::absolute(nativePath(pictureFolder), error);
        const std::string path = error ? std::string(pictureFolder) : gbkPath(absolute.string());
        prefix_ = "file:///Z:" + replaceAll(path, "/", "\\") + "\\";
        schemeLength_ = 10;
        separator_ = '\\';
    } else if (settings.referenceStyle == ReferenceStyle::WindowsFolder) {
        const std::string folder = windowsFolder(settings.referenceFolder);
        if (folder.empty()) {
            // The delegated constructor has already set this computer's style, which then stays.
            return;
        }
        const std::size_t slash = gbkFindLast(pictureFolder, "/");
        const std::string_view name =
            slash == npos ? pictureFolder : pictureFolder.substr(slash + 1);
        prefix_ = "file:///" + folder + std::string(name) + "\\";
        schemeLength_ = 8;
        separator_ = '\\';
    }
}

std::string PictureReferences::operator()(std::string_view itemFolder,
                                          std::string_view file) const {
    return written(prefix_.substr(schemeLength_) + std::string(itemFolder) + separator_ +
                   std::string(file));
}

std::string PictureReferences::writtenPrefix() const {
    return written(prefix_.substr(schemeLength_));
}

std::string PictureReferences::written(std::string_view path) const {
    // Encoded in the reverse of the reading order: "a&b#1.jpg" becomes "a&b%231.jpg" and then
    // "a&amp;b%231.jpg".
    return htmlAttributeValue(prefix_.substr(0, schemeLength_) + fileUrlPath(path));
}

std::string writtenPlaceOf(std::string_view reference) {
    if (!reference.starts_with("file://")) {
        return {};
    }
    // Windows places separate with "\", this computer's with "/".
    const std::string_view separator = gbkFindLast(reference, "\\") != npos ? "\\" : "/";
    std::string_view place = reference;
    for (int part = 0; part < 2; ++part) {
        const std::size_t at = gbkFindLast(place, separator);
        if (at == npos || at < 7) {
            return {};
        }
        place = place.substr(0, at + (part == 0 ? 0 : 1));
    }
    return std::string(place);
}

}  // namespace quill
