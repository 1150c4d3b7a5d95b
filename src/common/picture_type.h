#pragma once
// The file extension for a picture, told from its first bytes.

#include <string>
#include <string_view>

namespace quill {

// "jpg", "gif", "png", ... or, for content that matches no signature (empty content
// included), "你杯具了 无法识别 特征码:" followed by the signature text. GBK.
std::string pictureType(std::string_view content);

// An answer that is a web page (markup, such as a login or verification page) where a picture
// was asked for: its first bytes, past a byte-order mark and white space, open a tag, a
// declaration or a processing instruction. An SVG picture, markup too, is a picture.
bool isWebPage(std::string_view content);

// The first ten bytes as hexadecimal text: a zero byte as "00", any other byte in upper case
// without a leading zero ("A" for 0x0A).
std::string signatureHex(std::string_view content);

}  // namespace quill
