/*
 * Turns character references in GBK text into the characters they stand for, repeating a whole
 * pass until the text stops changing. A pass looks for "&" and the next ";" and hands what lies
 * between to the numeric conversion or to a table of names. Numeric codes go through UTF-8 to
 * reach GBK. What cannot be decoded is kept as written.
 */
#include "common/character_references.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "common/gbk_text.h"

namespace quill {
namespace {

struct NamedReference {
    std::string_view name;  // without "&" and ";"
    std::string_view text;
};

// Names are compared byte for byte, so "&LT;" is left as it stands.
constexpr std::array<NamedReference, 6> kNamed{
    {{"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}}};

// The range of the code sets the byte count; the lead byte carries the top bits and each later
// byte six more: 0xE9 gives C3 A9, 0x20AC gives E2 82 AC. The caller has already refused
// surrogates and codes above 0x10FFFF.
std::string utf8Of(std::uint32_t code) {
    std::string out;
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    return out;
}

// The numeric reference's character as GBK; nothing for a reference that names none.
std::optional<std::string> numericReference(std::string_view digits, bool hex) {
    // Eight digits at most keep the sum below within 32 bits: the largest hex value is 0xFFFFFFFF.
    // A longer run is refused even if it only has leading zeros.
    if (digits.empty() || digits.size() > 8) {
        return std::nullopt;
    }
    std::uint32_t code = 0;
    for (char c : digits) {
        int value = -1;
        if (c >= '0' && c <= '9') {
            value = c - '0';
        } else if (hex && c >= 'a' && c <= 'f') {
            value = c - 'a' + 10;
        } else if (hex && c >= 'A' && c <= 'F') {
            value = c - 'A' + 10;
        }
        if (value < 0) {
            return std::nullopt;
        }
        code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(value);
    }
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return std::nullopt;
    }
    return utf8ToGbk(utf8Of(code));
}

// One pass. "&" and ";" are below GBK's trail bytes, so a byte scan never splits a character.
std::string decodeOnce(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t amp = text.find('&', i);
        if (amp == std::string_view::npos) {
            break;
        }
        out.append(text.substr(i, amp - i));
        const std::size_t semi = text.find(';', amp + 1);
        // Without a ";" the body is empty, which matches no name, so the "&" is kept.
        const std::string_view body = semi == std::string_view::npos
                                          ? std::string_view()
                                          : text.substr(amp + 1, semi - amp - 1);
        std::optional<std::string> replacement;
        if (body.size() > 1 && body[0] == '#') {
            const bool hex = body[1] == 'x' || body[1] == 'X';
            replacement = numericReference(body.substr(hex ? 2 : 1), hex);
        } else {
            for (const NamedReference& named : kNamed) {
                if (body == named.name) {
                    replacement = std::string(named.text);
                }
            }
        }
        if (replacement) {
            out += *replacement;
            i = semi + 1;
        } else {
            out.push_back('&');
            // Only the "&" is passed over, so a reference further on is still found: "&foo&lt;"
            // becomes "&foo<".
            i = amp + 1;
        }
    }
    out.append(text.substr(std::min(i, text.size())));
    return out;
}

}  // namespace

std::string decodeCharacterReferences(std::string_view gbk) {
    std::string text(gbk);
    // Each pass that changes something shortens the text, so this ends.
    for (;;) {
        std::string next = decodeOnce(text);
        if (next == text) {
            return text;
        }
        text = std::move(next);
    }
}

}  // namespace quill
