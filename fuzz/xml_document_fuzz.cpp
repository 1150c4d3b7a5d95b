// Loads arbitrary bytes, looks up the gateway's paths and paths taken from the input, writes
// the text form, and checks that reading UTF-8 directly gives what converting it first gives.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/gbk_search.h"
#include "common/gbk_text.h"
#include "common/random_source.h"
#include "web/xml_document.h"
#include "web/xml_encoding.h"

namespace {

using quill::XmlDocument;

// Deterministic draws, restarted before each load, so two loads choose the same marker.
class CountingRandom : public quill::RandomSource {
  public:
    std::uint32_t below(std::uint32_t bound) override { return next_++ % bound; }
    void restart() { next_ = 0; }

  private:
    std::uint32_t next_ = 0;
};

constexpr std::string_view kGatewayPaths[] = {
    "@1/msg",
    "item_get_response/item/title",
    "item_get_response/item/location/city",
    "item_get_response/item/desc",
    "item_get_response/item/item_imgs/@1/url",
    "item_get_response/item/skus/@2/price",
    "@1/@1/@1",
    "@#0",
    "@#1/@1",
    "@1/@#2",
};

void readEverything(const XmlDocument& doc, std::string_view input) {
    for (const std::string_view path : kGatewayPaths) {
        doc.textAt(path);
        doc.childCountAt(path);
        doc.attributeAt(path, "appkey");
    }
    // Paths from the input: each line, and the lines joined as the steps of one path.
    std::string joined;
    std::size_t begin = 0;
    for (int line = 0; line < 16 && begin < input.size(); ++line) {
        std::size_t end = input.find('\n', begin);
        if (end == std::string_view::npos) {
            end = input.size();
        }
        const std::string_view path = input.substr(begin, std::min<std::size_t>(end - begin, 256));
        doc.textAt(path);
        doc.attributeAt(path, path);
        doc.childNamesAt(path);
        joined.append(path.substr(0, 16)).push_back('/');
        begin = end + 1;
    }
    doc.textAt(joined);
    // Every child of the root, by position and by name.
    const std::string root = doc.rootName();
    const int children = doc.childCountAt("@1");
    for (int i = 1; i <= children && i <= 64; ++i) {
        const std::string byPosition = "@1/@" + std::to_string(i);
        doc.textAt(byPosition);
        doc.attributeNamesAt(byPosition);
    }
    for (const std::string& name : doc.childNamesAt(root)) {
        doc.textAt(root + "/" + name);
    }
    doc.textForm();
}

// With assumeUtf8 and no declaration that decides otherwise, reading the bytes as they are
// must equal reading them converted to GBK first.
void checkUtf8Equivalence(std::string_view input, bool quotedSplit, CountingRandom& random) {
    const std::string declared = quill::declaredEncoding(input);
    if (declared == "gb2312" || declared == "utf-8") {
        return;
    }
    const std::string gbk = quill::utf8ToGbk(input.substr(0, input.find('\0')));
    const std::string gbkDeclared = quill::declaredEncoding(gbk);
    if (gbkDeclared == "gb2312" || gbkDeclared == "utf-8") {
        return;
    }
    XmlDocument direct;
    XmlDocument reference;
    random.restart();
    const bool directLoaded = direct.load(input, {.assumeUtf8 = true, .quotedSplit = quotedSplit});
    random.restart();
    const bool referenceLoaded = reference.load(gbk, {.quotedSplit = quotedSplit});
    if (directLoaded != referenceLoaded || direct.textForm() != reference.textForm() ||
        direct.textAt("@1/@1") != reference.textAt("@1/@1")) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CountingRandom random;
    quill::ScopedRandom scoped(random);
    XmlDocument doc;
    doc.load(input);
    readEverything(doc, input);
    XmlDocument quoted;
    quoted.load(input, {.quotedSplit = true});
    quoted.textForm();
    checkUtf8Equivalence(input, size % 2 == 1, random);
    return 0;
}
