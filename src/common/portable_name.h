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
// (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, in any letter case). May be empty.
std::string portableName(std::string_view gbkText);

// True for a name Windows keeps for a device, in any letter case.
bool isWindowsDeviceName(std::string_view name);

// The longest start of the name that, with the suffix after it, keeps within both limits:
// GBK characters and bytes of its UTF-8 form (the Linux file systems' measure). Cut on a
// character boundary.
std::string fitName(std::string_view gbkName, std::string_view suffix, std::size_t maxCharacters,
                    std::size_t maxUtf8Bytes);

}  // namespace quill
