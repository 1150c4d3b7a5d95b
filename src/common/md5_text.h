#pragma once
// MD5 digests written as hexadecimal text.

#include <string>
#include <string_view>

struct evp_md_ctx_st;  // the crypto library's digest context

namespace quill {

enum class Md5Form {
    Full,   // 32 lower-case hexadecimal digits
    Short,  // the 16 digits at positions 9 to 24 of the full form
};

// MD5 of the bytes as given (GBK text, no terminating zero).
std::string md5Text(std::string_view bytes, Md5Form form = Md5Form::Full);

// The same digest in upper case, as request signatures carry it.
std::string md5TextUpper(std::string_view bytes);

// md5Text of bytes given piece by piece, without joining them first.
class Md5Digest {
  public:
    Md5Digest();
    ~Md5Digest();
    Md5Digest(const Md5Digest&) = delete;
    Md5Digest& operator=(const Md5Digest&) = delete;

    void add(std::string_view bytes);
    // The digest of everything added (Full form); call once.
    std::string text();

  private:
    evp_md_ctx_st* context_;
};

}  // namespace quill
