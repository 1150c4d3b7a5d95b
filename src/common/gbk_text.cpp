/*
 * Converts text between GBK, UTF-8 and UTF-16 and checks whether bytes are valid GBK or UTF-8. Two
 * lookup tables, filled through iconv on first use and constant afterwards, serve the conversions
 * and the GBK check; the UTF-8 check works from byte ranges alone. A conversion decodes one
 * character to a code point, looks it up and writes the result through a moving pointer or appends
 * it. The UTF-8 conversions copy ASCII runs whole, and text that is ASCII throughout returns
 * before the tables are even built.
 */
#include "common/gbk_text.h"

#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace quill {
namespace {

constexpr char16_t kNoMapping = 0;
constexpr std::uint16_t kNoGbk = 0;

// Both directions as tables, built once from iconv's code page 936. Lookups then cost a few
// nanoseconds per character instead of an iconv call per text.
struct CodePage936 {
    // Index: (lead - 0x80) * 256 + trail for two-byte codes; single bytes at lead 0x80 row.
    std::vector<char16_t> toUnicode = std::vector<char16_t>(128 * 256, kNoMapping);
    // Index: UTF-16 code unit. Values < 0x100 are single bytes, others lead * 256 + trail.
    std::vector<std::uint16_t> fromUnicode = std::vector<std::uint16_t>(0x10000, kNoGbk);

    // Decodes each possible code once and enters it in both directions. Entries left at 0 mean "no
    // mapping", so a code that iconv refuses needs no further handling here.
    CodePage936() {
        iconv_t cd = iconv_open("UTF-16LE", "CP936");
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            cd = iconv_open("UTF-16LE", "GBK");
        }
        auto decode = [&](const unsigned char* bytes, std::size_t n) -> char16_t {
            char in[2] = {static_cast<char>(bytes[0]), n > 1 ? static_cast<char>(bytes[1]) : '\0'};
            char out[8];
            char* inPtr = in;
            char* outPtr = out;
            std::size_t inLeft = n;
            std::size_t outLeft = sizeof out;
            // Puts the converter back in its initial state, so that a failed code before this one
            // cannot affect the result.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // Accepts a code only if all its input was used and exactly two bytes came out, that
            // is, one UTF-16 unit; a longer result would not fit a table entry.
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
                inLeft != 0 || sizeof out - outLeft != 2) {
                return kNoMapping;
            }
            return static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                         (static_cast<unsigned char>(out[1]) << 8));
        };
        // Filled before the check of the converter, so ASCII has its entries even when iconv
        // offers neither name.
        for (unsigned c = 0; c < 0x80; ++c) {
            fromUnicode[c] = static_cast<std::uint16_t>(c);
        }
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            return;  // ASCII only; cannot happen with glibc.
        }
        const unsigned char euro = 0x80;
        // Slot 0 is free for the single byte 0x80, since a two-byte code has a lead of at least
        // 0x81 and so an index of at least 256. Entering it before the pairs also lets the single
        // byte win if a pair decodes to the same character.
        if (char16_t u = decode(&euro, 1); u != kNoMapping) {
            toUnicode[0] = u;
            fromUnicode[u] = 0x80;
        }
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F) {
                    continue;
                }
                const unsigned char pair[2] = {static_cast<unsigned char>(lead),
                                               static_cast<unsigned char>(trail)};
                const char16_t u = decode(pair, 2);
                if (u == kNoMapping) {
                    continue;
                }
                // For example, the pair 81 40 lands at 1 * 256 + 64 = 320.
                toUnicode[(lead - 0x80) * 256 + trail] = u;
                // The first (lowest) code wins where two map to one character, as iconv's
                // encoder does for the few duplicates of this code page.
                if (fromUnicode[u] == kNoGbk) {
                    fromUnicode[u] = static_cast<std::uint16_t>(lead << 8 | trail);
                }
            }
        }
        iconv_close(cd);
    }
};

// The static is built by the first caller, and C++ makes other threads arriving meanwhile wait for
// it; after that the table is only read.
const CodePage936& codePage() {
    static const CodePage936 table;
    return table;
}

// Decodes one UTF-8 sequence at text[pos]; returns the code point and advances pos.
// Invalid or truncated sequences and encoded surrogates give U+FFFD and consume one byte.
char32_t decodeUtf8(std::string_view text, std::size_t& pos) {
    const auto b0 = static_cast<unsigned char>(text[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    std::size_t len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++pos;
        return 0xFFFD;
    }
    // A sequence cut off by the end of the text gives up its lead byte only, so its remaining
    // bytes are decoded, and replaced, one by one.
    if (pos + len > text.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(text[pos + i]);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // `min` catches overlong forms: E0 80 80 yields 0, below 0x800, and is refused. Since just one
    // byte is consumed, the two 80 bytes then fail on their own, which makes three replacements in
    // all.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += len;
    return cp;
}

// Writers into a buffer sized beforehand: no per-byte capacity checks.
void putGbk(char*& out, char32_t cp, const CodePage936& cpTable) {
    // The caller must have room for two bytes at `out`. The range test on the next lookup matters
    // because the table ends at 0xFFFF; anything above becomes a single "?".
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
        return;
    }
    const std::uint16_t g = cp < 0x10000 ? cpTable.fromUnicode[cp] : kNoGbk;
    if (g == kNoGbk) {
        *out++ = '?';
    } else if (g < 0x100) {
        *out++ = static_cast<char>(g);
    } else {
        *out++ = static_cast<char>(g >> 8);
        *out++ = static_cast<char>(g & 0xFF);
    }
}

// Writes up to four bytes without checking for room. gbkToUtf8 passes UTF-16 units, so it needs
// three at most.
void putUtf8(char*& out, char32_t cp) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one GBK character at text[pos] into a code point ('?' for invalid) and advances.
char16_t decodeGbk(std::string_view text, std::size_t& pos, const CodePage936& cpTable) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    // A lead byte without a fitting trail has length 1 and turns into "?" alone, leaving the next
    // byte to be read by itself: 81 20 gives "?" and a space. A well-formed pair that has no
    // mapping is consumed whole and gives one "?".
    const std::size_t len = gbkCharLength(text, pos);
    char16_t u = kNoMapping;
    if (len == 2) {
        u = cpTable.toUnicode[(lead - 0x80) * 256 + static_cast<unsigned char>(text[pos + 1])];
    } else if (lead == 0x80) {
        u = cpTable.toUnicode[0];
    }
    pos += len;
    return u == kNoMapping ? u'?' : u;
}

std::size_t asciiPrefix(std::string_view text) {
    std::size_t i = 0;
    // Eight bytes at a time: the common case is markup that is almost all ASCII.
    while (i + 8 <= text.size()) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        // The mask picks the top bit of each of the eight bytes, so byte order does not matter. A
        // hit only says that one of them is not ASCII; the loop below finds which one.
        if (word & 0x8080808080808080ULL) {
            break;
        }
        i += 8;
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) {
        ++i;
    }
    return i;
}

}  // namespace

bool isAscii(std::string_view text) {
    return asciiPrefix(text) == text.size();
}

// The output buffer is as long as the input, which suffices because two- and three-byte sequences
// give at most two bytes, while four-byte sequences and invalid bytes give one "?". The unused
// tail is cut off at the end.
std::string utf8ToGbk(std::string_view utf8) {
    std::size_t pos = asciiPrefix(utf8);
    if (pos == utf8.size()) {
        return std::string(utf8);
    }
    const CodePage936& table = codePage();
    // A GBK text is never longer than its UTF-8 form.
    std::string out(utf8.size(), '\0');
    char* const begin = out.data();
    std::memcpy(begin, utf8.data(), pos);
    char* write = begin + pos;
    while (pos < utf8.size()) {
        const std::size_t run = asciiPrefix(utf8.substr(pos));
        std::memcpy(write, utf8.data() + pos, run);
        write += run;
        pos += run;
        // Chinese text is mostly three-byte sequences: decode those without the general
        // checks' branches.
        while (pos + 2 < utf8.size()) {
            const auto b0 = static_cast<unsigned char>(utf8[pos]);
            const auto b1 = static_cast<unsigned char>(utf8[pos + 1]);
            const auto b2 = static_cast<unsigned char>(utf8[pos + 2]);
            if ((b0 & 0xF0) != 0xE0 || (b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) {
                break;
            }
            const char32_t cp = (b0 & 0x0Fu) << 12 | (b1 & 0x3Fu) << 6 | (b2 & 0x3Fu);
            // Overlong forms and surrogates leave the fast loop undecoded, so that decodeUtf8
            // below treats them by its usual one-byte rule.
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) {
                break;
            }
            putGbk(write, cp, table);
            pos += 3;
        }
        // The fast loop may have stopped at an ASCII byte or at the end, and neither belongs here:
        // ASCII goes back to the run copy above. Each outer round therefore moves pos forward.
        if (pos < utf8.size() && static_cast<unsigned char>(utf8[pos]) >= 0x80) {
            putGbk(write, decodeUtf8(utf8, pos), table);
        }
    }
    out.resize(static_cast<std::size_t>(write - begin));
    return out;
}

// Works like utf8ToGbk, but the part after the ASCII prefix is given three times its size, since
// text can grow: two GBK bytes may need three in UTF-8, and a lone 0x80 does so by itself.
std::string gbkToUtf8(std::string_view gbk) {
    std::size_t pos = asciiPrefix(gbk);
    if (pos == gbk.size()) {
        return std::string(gbk);
    }
    const CodePage936& table = codePage();
    // At most three UTF-8 bytes per GBK byte (the single byte 0x80 is the euro sign).
    std::string out(pos + (gbk.size() - pos) * 3, '\0');
    char* const begin = out.data();
    std::memcpy(begin, gbk.data(), pos);
    char* write = begin + pos;
    while (pos < gbk.size()) {
        const std::size_t run = asciiPrefix(gbk.substr(pos));
        std::memcpy(write, gbk.data() + pos, run);
        write += run;
        pos += run;
        if (pos < gbk.size()) {
            putUtf8(write, decodeGbk(gbk, pos, table));
        }
    }
    out.resize(static_cast<std::size_t>(write - begin));
    return out;
}

// The table holds single units only, so each GBK character gives exactly one unit and the reserved
// size is an upper bound.
std::u16string gbkToUtf16(std::string_view gbk) {
    const CodePage936& table = codePage();
    std::u16string out;
    out.reserve(gbk.size());
    std::size_t pos = 0;
    while (pos < gbk.size()) {
        out.push_back(decodeGbk(gbk, pos, table));
    }
    return out;
}

std::string utf16ToGbk(std::u16string_view utf16) {
    const CodePage936& table = codePage();
    std::string out;
    out.reserve(utf16.size() * 2);
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            ++i;  // A supplementary character: one character, and GBK has none of them.
            // The real code point is not needed: any value above 0xFFFF makes putGbk write "?",
            // and using one value for the pair gives one "?" instead of two.
            cp = 0x10000;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        char bytes[2];
        char* write = bytes;
        putGbk(write, cp, table);
        out.append(bytes, static_cast<std::size_t>(write - bytes));
    }
    return out;
}

}  // namespace quill

namespace quill {

// Converts there and back and compares. A character missing from GBK returns as "?" and differs
// from the source, while a "?" that was really in the text survives. Invalid UTF-8 fails the
// comparison too.
std::optional<std::string> exactGbk(std::string_view utf8) {
    std::string gbk = utf8ToGbk(utf8);
    if (gbkToUtf8(gbk) != utf8) {
        return std::nullopt;
    }
    return gbk;
}

bool isValidGbk(std::string_view text) {
    const CodePage936& table = codePage();
    std::size_t pos = asciiPrefix(text);
    while (pos < text.size()) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        if (lead < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t len = gbkCharLength(text, pos);
        // Length 1 at this point means either the single byte 0x80, whose mapping sits in slot 0,
        // or a broken lead byte, which the next test refuses before slot 0 can be looked up for
        // it.
        const std::size_t index =
            len == 2 ? (lead - 0x80) * 256 + static_cast<unsigned char>(text[pos + 1]) : 0;
        if ((len == 1 && lead != 0x80) || table.toUnicode[index] == kNoMapping) {
            return false;
        }
        pos += len;
    }
    return true;
}

bool isValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        // Narrowing the second byte rules out bad code points without computing them: E0 80 would
        // be overlong, ED A0 starts a surrogate and F4 90 would be 0x110000. The later bytes then
        // only need to be continuation bytes.
        unsigned char low = 0x80;  // bounds of the second byte
        unsigned char high = 0xBF;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3;
            low = b0 == 0xE0 ? 0xA0 : 0x80;
            high = b0 == 0xED ? 0x9F : 0xBF;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4;
            low = b0 == 0xF0 ? 0x90 : 0x80;
            high = b0 == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (i + len > bytes.size()) {
            return false;
        }
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        if (b1 < low || b1 > high) {
            return false;
        }
        for (std::size_t k = 2; k < len; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += len;
    }
    return true;
}

}  // namespace quill
