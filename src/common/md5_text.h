#pragma once
// MD5 digests written as hexadecimal text.

#include <string>
#include <string_view>

namespace quill {

enum class Md5Form {
    Full,   // 32 lower-case hexadecimal digits
    Short,  // the 16 digits at positions 9 to 24 of the full form
};

// MD5 of the bytes as given (GBK text, no terminating zero).
std::string md5Text(std::string_view bytes, Md5Form form = Md5Form::Full);

// The same digest in upper case, as request signatures carry it.
std::string md5TextUpper(std::string_view bytes);

}  // namespace quill
