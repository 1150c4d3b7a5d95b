/*
 * Tells content by its first bytes: pictureType has signatureHex write them as text and takes the
 * first table entry that this text starts with, while isWebPage looks for opening markup in the
 * raw bytes. The table is written in signatureHex's own notation, so the two must change together.
 */
#include "common/picture_type.h"

#include <array>
#include <utility>

#include "common/gbk_literal.h"

namespace quill {

std::string signatureHex(std::string_view content) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    const std::size_t n = content.size() < 10 ? content.size() : 10;
    for (std::size_t i = 0; i < n; ++i) {
        const auto byte = static_cast<unsigned char>(content[i]);
        if (byte == 0) {
            hex += "00";
            continue;
        }
        // A byte from 1 to 15 gets one digit, so the bytes 00 00 01 00 01 00 20 20 become
        // "00001001002020", which is the ico entry. Padding to two digits would break that match.
        if (byte >= 16) {
            hex.push_back(kDigits[byte >> 4]);
        }
        hex.push_back(kDigits[byte & 0x0F]);
    }
    return hex;
}

std::string pictureType(std::string_view content) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kSignatures{{
        {"FFD8", "jpg"},
        {"0000100000", "tga"},
        {"474946383961", "gif"},
        {"474946383761", "gif"},
        {"89504E47", "png"},
        {"424D", "bmp"},
        {"4D4D", "tiff"},
        {"4949", "tiff"},
        {"00001001002020", "ico"},
        {"464F524D", "iff"},
        {"52494646", "ani"},
    }};
    const std::string hex = signatureHex(content);
    for (const auto& [signature, type] : kSignatures) {
        if (hex.starts_with(signature)) {
            return std::string(type);
        }
    }
    return "你杯具了 无法识别 特征码:"_gbk + hex;
}

bool isWebPage(std::string_view content) {
    if (content.starts_with("\xEF\xBB\xBF")) {
        content.remove_prefix(3);
    }
    const std::size_t start = content.find_first_not_of(" \t\r\n");
    // Empty or blank content ends here, and so does a lone "<", so reading the character after it
    // stays in range.
    if (start == std::string_view::npos || content.size() - start < 2 || content[start] != '<') {
        return false;
    }
    const char next = content[start + 1];
    const bool opens =
        next == '!' || next == '?' || (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
    // An SVG names itself early on; a page does not.
    return opens && content.substr(start, 1024).find("<svg") == std::string_view::npos;
}

}  // namespace quill
