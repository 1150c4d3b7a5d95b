#pragma once
// Chinese literals written in UTF-8 source, converted to GBK once, on first use:
//
//     log.append(timeText() + "  共搜索到："_gbk + count);
//
// Each distinct literal is a function-local static, so the conversion runs once per process.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/gbk_text.h"

namespace quill {

template <std::size_t N>
struct Utf8Literal {
    char bytes[N];
    constexpr Utf8Literal(const char (&text)[N]) { std::copy_n(text, N, bytes); }
    constexpr std::string_view view() const { return {bytes, N - 1}; }
};

template <Utf8Literal S>
const std::string& operator""_gbk() {
    static const std::string converted = utf8ToGbk(S.view());
    return converted;
}

}  // namespace quill
