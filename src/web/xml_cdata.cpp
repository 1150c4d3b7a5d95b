#include "web/xml_cdata.h"

#include "common/gbk_search.h"
#include "common/random_source.h"

namespace quill {
namespace {

constexpr int kDraws = 100;
// Longer markers are a fall-back for an input that holds every marker drawn, which only a
// rigged random source makes likely. Texts do not depend on the marker being absent (sections
// are found by position), so after these the last one drawn is used.
constexpr std::size_t kLongestMarkerLetters = 5 + 32;

bool occursIn(std::string_view text, std::string_view marker, bool gbk) {
    return (gbk ? gbkFind(text, marker) : text.find(marker)) != npos;
}

std::string draw(std::size_t letters) {
    RandomSource& random = currentRandom();
    std::string marker = "@";
    for (std::size_t i = 0; i < letters; ++i) {
        marker.push_back(static_cast<char>('A' + random.below(26)));
    }
    return marker;
}

}  // namespace

std::string drawCdataMarker(std::string_view text, bool gbk) {
    std::string marker;
    for (int i = 0; i < kDraws; ++i) {
        marker = draw(5);
        if (!occursIn(text, marker, gbk)) {
            return marker;
        }
    }
    for (std::size_t letters = 6; letters <= kLongestMarkerLetters; ++letters) {
        marker = draw(letters);
        if (!occursIn(text, marker, gbk)) {
            break;
        }
    }
    return marker;
}

void setAsideCdata(std::string_view input, std::size_t first, std::string_view marker, bool gbk,
                   CdataSections& out) {
    out.text.clear();
    out.markerAt.clear();
    out.contents.clear();
    out.text.reserve(input.size() + marker.size() + 16);
    std::size_t copied = 0;
    std::size_t open = first;
    // Each search starts where the previous section ended, so the whole pass is linear.
    while (open != npos) {
        const std::size_t body = open + kCdataOpen.size();
        // "]" can be the second byte of a GBK character; the opening "<" never can.
        const std::size_t close =
            gbk ? gbkFind(input, kCdataClose, body) : input.find(kCdataClose, body);
        if (close == npos) {
            break;
        }
        out.text.append(input.substr(copied, open - copied));
        out.markerAt.push_back(static_cast<std::uint32_t>(out.text.size()));
        out.contents.push_back(input.substr(body, close - body));
        out.text.append(marker);
        out.text.push_back(',');
        out.text.append(std::to_string(out.contents.size()));
        out.text.push_back('.');
        copied = close + kCdataClose.size();
        open = input.find(kCdataOpen, copied);
    }
    out.text.append(input.substr(copied));
}

}  // namespace quill
