#pragma once
// The file extension for a picture, told from its first bytes.

#include <string>
#include <string_view>

namespace quill {

// "jpg", "gif", "png", ... or, for content that matches no signature (empty content
// included), "你杯具了 无法识别 特征码:" followed by the signature text. GBK.
std::string pictureType(std::string_view content);

// The first ten bytes as hexadecimal text: a zero byte as "00", any other byte in upper case
// without a leading zero ("A" for 0x0A).
std::string signatureHex(std::string_view content);

}  // namespace quill
