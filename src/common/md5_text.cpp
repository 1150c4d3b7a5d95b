#include "common/md5_text.h"

#include <openssl/evp.h>

#include <array>

namespace quill {
namespace {

std::string md5Hex(std::string_view bytes, const char* digits) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr);
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(digits[digest[i] >> 4]);
        hex.push_back(digits[digest[i] & 0x0F]);
    }
    return hex;
}

}  // namespace

std::string md5Text(std::string_view bytes, Md5Form form) {
    std::string full = md5Hex(bytes, "0123456789abcdef");
    return form == Md5Form::Full ? full : full.substr(8, 16);
}

std::string md5TextUpper(std::string_view bytes) {
    return md5Hex(bytes, "0123456789ABCDEF");
}

}  // namespace quill
