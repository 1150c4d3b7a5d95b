/*
 * Builds complete JPEG, PNG and GIF files in memory from a name and a wanted size. pictureBytes
 * hashes the name into one colour and hands both to the writer for the format, which appends its
 * pieces to one string in file order: header, name comment, optional padding, pixel data, end
 * mark. The writers share kSide and the byte-order helpers, and equal arguments give equal bytes.
 * The state that outlives a call is the CRC table and the locked store of PNG padding chunks.
 */
#include "picture_bytes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <mutex>

namespace quill::sandbox {
namespace {

constexpr int kSide = 16;  // width and height in pixels, a multiple of the 8 x 8 JPEG block

struct Rgb {
    std::uint8_t r, g, b;
};

// FNV-1a: a stable colour for each name.
Rgb colourOf(std::string_view name) {
    // Unsigned arithmetic wraps by definition, and unsigned char keeps bytes above 127 from being
    // sign-extended before the XOR. An empty name leaves the start value 0x811C9DC5, which gives
    // red 197, green 157 and blue 28.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : name) {
        hash = (hash ^ c) * 16777619u;
    }
    return {static_cast<std::uint8_t>(hash), static_cast<std::uint8_t>(hash >> 8),
            static_cast<std::uint8_t>(hash >> 16)};
}

// Drops whatever lies above 16 bits, so callers must bound their lengths first.
void putBig16(std::string& out, unsigned value) {
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

void putBig32(std::string& out, std::uint32_t value) {
    putBig16(out, value >> 16);
    putBig16(out, value & 0xFFFF);
}

void putLittle16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// Bits written most significant first, as JPEG entropy data wants them, with the 0xFF byte
// stuffing of that format.
class JpegBitWriter {
  public:
    // Keeps a reference: the string must outlive the writer, and nothing else may append to it
    // between the first put and finish.
    explicit JpegBitWriter(std::string& out) : out_(out) {}
    // Sends the low count bits, highest first. A byte reaches the string only once it is full, so
    // up to seven bits wait in current_ between calls.
    void put(std::uint32_t bits, int count) {
        for (int i = count - 1; i >= 0; --i) {
            current_ = static_cast<std::uint8_t>((current_ << 1) | ((bits >> i) & 1));
            if (++filled_ == 8) {
                flushByte();
            }
        }
    }
    // Pads the last byte with 1 bits.
    void finish() {
        // Going through put means that a last byte padded to 0xFF is stuffed too. With no bits
        // waiting, nothing is added.
        while (filled_ != 0) {
            put(1, 1);
        }
    }

  private:
    void flushByte() {
        out_ += static_cast<char>(current_);
        // A decoder takes 0xFF before a nonzero byte for a marker; the zero marks it as data.
        if (current_ == 0xFF) {
            out_ += '\0';
        }
        current_ = 0;
        filled_ = 0;
    }
    std::string& out_;
    std::uint8_t current_ = 0;
    int filled_ = 0;
};

// The standard luminance DC table (categories 0 to 11).
constexpr std::array<std::uint8_t, 16> kDcCounts = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
struct HuffCode {
    std::uint16_t bits;
    int length;
};
// Indexed by category. These are the codes that follow from kDcCounts (one of 2 bits, five of 3,
// one each of 4 to 9), so the two tables must change together.
constexpr std::array<HuffCode, 12> kDcCodes = {{{0b00, 2},
                                                {0b010, 3},
                                                {0b011, 3},
                                                {0b100, 3},
                                                {0b101, 3},
                                                {0b110, 3},
                                                {0b1110, 4},
                                                {0b11110, 5},
                                                {0b111110, 6},
                                                {0b1111110, 7},
                                                {0b11111110, 8},
                                                {0b111111110, 9}}};

int bitCategory(int value) {
    int magnitude = value < 0 ? -value : value;
    int bits = 0;
    while (magnitude != 0) {
        ++bits;
        magnitude >>= 1;
    }
    return bits;
}

// Writes the category's code, then that many raw bits. The lookup is unchecked: diff must stay
// within 2047 either way, and the callers' values reach 1024 at most, category 11.
void putDc(JpegBitWriter& bits, int diff) {
    const int category = bitCategory(diff);
    bits.put(kDcCodes[static_cast<std::size_t>(category)].bits,
             kDcCodes[static_cast<std::size_t>(category)].length);
    if (category > 0) {
        // A negative value is stored with its top bit 0, which tells it from a positive one. For
        // -5 the category is 3 and raw is -5 + 8 - 1 = 2, bits 010; +5 is 101.
        const int raw = diff > 0 ? diff : diff + (1 << category) - 1;
        bits.put(static_cast<std::uint32_t>(raw), category);
    }
}

// The length counts its own two bytes but not the marker, so text may hold 65533 bytes at most.
void putJpegComment(std::string& out, std::string_view text) {
    out += "\xFF\xFE";
    putBig16(out, static_cast<unsigned>(text.size() + 2));
    out += text;
}

// Baseline JPEG, three components without subsampling, every block flat: only the DC
// coefficients carry data and the AC table needs nothing but end-of-block.
std::string jpegBytes(Rgb colour, std::string_view name, std::size_t paddedSize) {
    const double r = colour.r, g = colour.g, b = colour.b;
    // Y, Cb and Cr. The added 0.5 rounds before the cut to int, and the 128 puts grey in the
    // middle of both colour differences.
    const int levels[3] = {
        static_cast<int>(0.299 * r + 0.587 * g + 0.114 * b + 0.5),
        static_cast<int>(-0.168736 * r - 0.331264 * g + 0.5 * b + 128.5),
        static_cast<int>(0.5 * r - 0.418688 * g - 0.081312 * b + 128.5),
    };
    std::string out = "\xFF\xD8";
    out += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    putJpegComment(out, name.substr(0, 60000));
    if (paddedSize > 0) {
        constexpr std::size_t kTail = 200;  // about what the rest of the file takes
        // The test is a sum so that the unsigned subtraction below cannot wrap; the 4 is the new
        // comment's marker and length. For a size of 1000 with 300 bytes written, 496 are added,
        // out grows to 800 and the loop ends.
        while (out.size() + kTail + 4 < paddedSize) {
            const std::size_t size =
                std::min<std::size_t>(65533, paddedSize - out.size() - kTail - 4);
            putJpegComment(out, std::string(size, 'q'));
        }
    }
    // Quantisation table 0: all ones.
    out += "\xFF\xDB";
    putBig16(out, 67);
    out += '\0';
    out += std::string(64, '\x01');
    // Frame header.
    out += "\xFF\xC0";
    putBig16(out, 17);
    out += '\x08';
    putBig16(out, kSide);
    putBig16(out, kSide);
    out += '\x03';
    for (int c = 1; c <= 3; ++c) {
        out += static_cast<char>(c);
        out += '\x11';
        out += '\0';
    }
    // Huffman tables: DC 0 (standard) and AC 0 (end-of-block alone, code "0").
    out += "\xFF\xC4";
    // The length field itself, then 17 bytes (table id and 16 counts) and 12 symbols for DC, 17
    // and one symbol for AC: 49.
    putBig16(out, 2 + 17 + 12 + 17 + 1);
    out += '\x00';
    for (auto count : kDcCounts) {
        out += static_cast<char>(count);
    }
    for (int v = 0; v < 12; ++v) {
        out += static_cast<char>(v);
    }
    out += '\x10';
    out += '\x01';
    out += std::string(15, '\0');
    out += '\0';
    // Scan header.
    out += "\xFF\xDA";
    putBig16(out, 12);
    out += '\x03';
    for (int c = 1; c <= 3; ++c) {
        out += static_cast<char>(c);
        out += '\0';
    }
    out += std::string("\x00\x3F\x00", 3);
    JpegBitWriter bits(out);
    int previous[3] = {0, 0, 0};
    constexpr int kBlocks = (kSide / 8) * (kSide / 8);
    for (int block = 0; block < kBlocks; ++block) {
        for (int c = 0; c < 3; ++c) {
            // A flat 8 x 8 block of value v has the DC coefficient 8 * v, and a table of ones
            // leaves it undivided. Each component is predicted from its own previous block, so the
            // first block carries the value and the other three a difference of 0.
            const int dc = 8 * (levels[c] - 128);
            putDc(bits, dc - previous[c]);
            previous[c] = dc;
            bits.put(0, 1);  // end of block
        }
    }
    // The end marker must start on a byte boundary.
    bits.finish();
    out += "\xFF\xD9";
    return out;
}

std::uint32_t crc32(std::string_view data) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        c = table[(c ^ byte) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

// The length counts data alone, but the CRC covers type and data, hence the joined body.
void putPngChunk(std::string& out, std::string_view type, std::string_view data) {
    putBig32(out, static_cast<std::uint32_t>(data.size()));
    std::string body(type);
    body += data;
    out += body;
    putBig32(out, crc32(body));
}

// A padding chunk is the same for every picture of a size, so it is made once per size.
const std::string& pngPaddingChunk(std::size_t dataSize) {
    static std::mutex mutex;
    static std::map<std::size_t, std::string> made;
    std::lock_guard lock(mutex);
    // A finished chunk has at least 20 bytes, so an empty one has not been made yet. The returned
    // reference outlives the lock because a map never moves its entries and a filled one is not
    // changed or erased.
    auto& chunk = made[dataSize];
    if (chunk.empty()) {
        std::string data = "Comment";
        data += '\0';
        data += std::string(dataSize, 'q');
        putPngChunk(chunk, "tEXt", data);
    }
    return chunk;
}

// PNG, 8-bit RGB, the image data as stored (uncompressed) deflate blocks.
std::string pngBytes(Rgb colour, std::string_view name, std::size_t paddedSize) {
    std::string out = "\x89PNG\r\n\x1A\n";
    std::string header;
    putBig32(header, kSide);
    putBig32(header, kSide);
    header += std::string("\x08\x02\x00\x00\x00", 5);
    putPngChunk(out, "IHDR", header);
    std::string comment = "Comment";
    comment += '\0';
    comment += name;
    putPngChunk(out, "tEXt", comment);

    std::string raw;
    for (int y = 0; y < kSide; ++y) {
        raw += '\0';  // filter: none
        for (int x = 0; x < kSide; ++x) {
            raw += static_cast<char>(colour.r);
            raw += static_cast<char>(colour.g);
            raw += static_cast<char>(colour.b);
        }
    }
    std::string zlib = "\x78\x01";
    zlib += '\x01';  // final stored block
    // Length and its ones' complement, low byte first: 16 rows of 49 bytes are 784, written 10 03
    // EF FC. One stored block holds 65535 bytes at most, which limits kSide.
    putLittle16(zlib, static_cast<unsigned>(raw.size()));
    putLittle16(zlib, static_cast<unsigned>(~raw.size() & 0xFFFF));
    zlib += raw;
    // Adler-32 of the uncompressed bytes, which closes the zlib stream high byte first.
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBig32(zlib, (b << 16) | a);
    // Still to come are IDAT and IEND with 12 bytes of framing each. The padding chunk costs 20
    // besides its filler, so a padded PNG has exactly paddedSize bytes.
    const std::size_t tail = zlib.size() + 12 + 12;
    if (paddedSize > out.size() + tail + 20) {
        out += pngPaddingChunk(paddedSize - out.size() - tail - 20);
    }
    putPngChunk(out, "IDAT", zlib);
    putPngChunk(out, "IEND", "");
    return out;
}

// Sub-blocks of a length byte and up to 255 bytes; a zero length ends the list, so empty text
// leaves just that zero.
void putGifComment(std::string& out, std::string_view text) {
    out += "\x21\xFE";
    while (!text.empty()) {
        const std::size_t n = std::min<std::size_t>(255, text.size());
        out += static_cast<char>(n);
        out += text.substr(0, n);
        text.remove_prefix(n);
    }
    out += '\0';
}

// GIF89a with a two-colour table. The LZW data sends a clear code before every second pixel,
// so the code width stays at three bits and no decoder can disagree about it.
std::string gifBytes(Rgb colour, std::string_view name, std::size_t paddedSize) {
    std::string out = "GIF89a";
    putLittle16(out, kSide);
    putLittle16(out, kSide);
    out += std::string("\x80\x00\x00", 3);  // global table of 2 colours
    out += static_cast<char>(colour.r);
    out += static_cast<char>(colour.g);
    out += static_cast<char>(colour.b);
    out += std::string(3, '\0');
    putGifComment(out, name);
    if (paddedSize > out.size() + 200) {
        putGifComment(out, std::string(paddedSize - out.size() - 200, 'q'));
    }
    out += '\x2C';
    putLittle16(out, 0);
    putLittle16(out, 0);
    putLittle16(out, kSide);
    putLittle16(out, kSide);
    out += '\0';
    out += '\x02';  // minimum code size

    // A minimum code size of 2 reserves codes 0 to 3 for colours, so these two come next.
    constexpr unsigned kClear = 4, kEnd = 5;
    std::string data;
    std::uint32_t pending = 0;
    int pendingBits = 0;
    // Packs from the low bit up, the reverse of JPEG. Clear, 0, 0 make nine bits: byte 04 goes out
    // and one bit waits.
    auto put = [&](unsigned code) {
        pending |= code << pendingBits;
        pendingBits += 3;
        while (pendingBits >= 8) {
            data += static_cast<char>(pending & 0xFF);
            pending >>= 8;
            pendingBits -= 8;
        }
    };
    for (int pixel = 0; pixel < kSide * kSide; ++pixel) {
        if (pixel % 2 == 0) {
            put(kClear);
        }
        put(0);
    }
    put(kEnd);
    // 385 codes of three bits fill 144 bytes and leave 3 bits, sent here with zeros above them.
    if (pendingBits > 0) {
        data += static_cast<char>(pending & 0xFF);
    }
    std::string_view rest = data;
    while (!rest.empty()) {
        const std::size_t n = std::min<std::size_t>(255, rest.size());
        out += static_cast<char>(n);
        out += rest.substr(0, n);
        rest.remove_prefix(n);
    }
    out += '\0';
    out += '\x3B';
    return out;
}

}  // namespace

std::string pictureBytes(PictureFormat format, std::string_view name, std::size_t paddedSize) {
    const Rgb colour = colourOf(name);
    switch (format) {
        case PictureFormat::Jpeg:
            return jpegBytes(colour, name, paddedSize);
        case PictureFormat::Png:
            return pngBytes(colour, name, paddedSize);
        case PictureFormat::Gif:
            return gifBytes(colour, name, paddedSize);
    }
    // Reached only by a value outside the three enumerators.
    return {};
}

}  // namespace quill::sandbox
