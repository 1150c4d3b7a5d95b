#pragma once
// File and folder names made from outside text (an item's title, a picture's type) that
// every file system the output meets takes: Linux here, and Windows, where the CSV file and
// its pictures are imported into Taobao Assistant.

#include <cstddef>
#include <string>
#include <string_view>

namespace quill {

// The GBK text without the characters Windows refuses in a name (< > : " / \ | ? * and the
// control characters), without trailing spaces and dots, and with "_" after a device name
// (isWindowsDeviceName), before its first dot. May be empty.
std::string portableName(std::string_view gbkText);

enum class NameText { Gbk, Utf8 };

// True for a name Windows keeps for a device: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM and
// LPT with 0 to 9 (or, in UTF-8, ¹ ² ³, which GBK lacks), in any letter case; an extension
// and spaces before its dot change nothing ("con .jpg" is CON).
bool isWindowsDeviceName(std::string_view name, NameText text = NameText::Gbk);

// The longest start of the name that, with the suffix after it, keeps within both limits:
// GBK characters and bytes of its UTF-8 form (the Linux file systems' measure). Cut on a
// character boundary.
std::string fitName(std::string_view gbkName, std::string_view suffix, std::size_t maxCharacters,
                    std::size_t maxUtf8Bytes);

}  // namespace quill
