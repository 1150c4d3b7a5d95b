/*
 * Hashes bytes with OpenSSL's MD5 and writes the digest as hexadecimal text. The one-shot
 * functions go through md5Hex, while Md5Digest keeps an OpenSSL context from constructor to
 * destructor, feeds it in add and closes it in text. Both ways end in hexOf, so the same bytes
 * give the same full lower-case text whether they come whole or in pieces.
 */
#include "common/md5_text.h"

#include <openssl/evp.h>

#include <array>

namespace quill {
namespace {

std::string hexOf(const unsigned char* digest, unsigned int length, const char* digits) {
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: byte 0xA3 gives "a3" with the lower-case digits.
        hex.push_back(digits[digest[i] >> 4]);
        hex.push_back(digits[digest[i] & 0x0F]);
    }
    return hex;
}

std::string md5Hex(std::string_view bytes, const char* digits) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr);
    return hexOf(digest.data(), length, digits);
}

}  // namespace

std::string md5Text(std::string_view bytes, Md5Form form) {
    std::string full = md5Hex(bytes, "0123456789abcdef");
    // The short form leaves out 8 digits at each end of the 32.
    return form == Md5Form::Full ? full : full.substr(8, 16);
}

std::string md5TextUpper(std::string_view bytes) {
    return md5Hex(bytes, "0123456789ABCDEF");
}

Md5Digest::Md5Digest() : context_(EVP_MD_CTX_new()) {
    EVP_DigestInit_ex(context_, EVP_md5(), nullptr);
}

Md5Digest::~Md5Digest() {
    EVP_MD_CTX_free(context_);
}

void Md5Digest::add(std::string_view bytes) {
    EVP_DigestUpdate(context_, bytes.data(), bytes.size());
}

std::string Md5Digest::text() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_, digest.data(), &length);
    return hexOf(digest.data(), length, "0123456789abcdef");
}

}  // namespace quill
