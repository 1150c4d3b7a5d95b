// XmlDocument against pugixml on item_get_response answers declared UTF-8: one load and every
// lookup the collection makes for an item. Both sides return GBK texts: pugixml's are converted
// with utf8ToGbk, as ours are. The reference parses with the options that do XmlDocument's work
// (it decodes no entity and keeps line ends); pugixml's default parse, which decodes the
// description's entities, is printed beside it. Both readers must read the same texts, and every
// timed pass the whole answer, or the program fails.
//
// Usage: xml_document_bench [--smoke] [Google Benchmark flags]

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/gbk_text.h"
#include "smoke_flag.h"
#include "web/xml_document.h"

namespace {

constexpr std::string_view kItem = "item_get_response/item/";
constexpr std::string_view kFields[] = {
    "title",          "cid",          "seller_cids", "location/state", "location/city",
    "price",          "num",          "valid_thru",  "freight_payer",  "ems_fee",
    "express_fee",    "post_fee",     "list_time",   "props",          "modified",
    "approve_status", "has_warranty", "input_pids",  "input_str",      "outer_id",
    "property_alias", "desc"};

struct Answer {
    std::string bytes;
    int pictures = 0;
    int propertyPictures = 0;
    int skus = 0;
};

std::string element(std::string_view name, std::string_view text) {
    return "<" + std::string(name) + ">" + std::string(text) + "</" + std::string(name) + ">";
}

// A description as the gateway sends it: HTML with its markup escaped, mostly Chinese.
std::string description(std::size_t bytes) {
    const std::string paragraph =
        "&lt;p&gt;&lt;span style=&quot;font-size:14px;color:#333&quot;&gt;"
        "春季新款纯棉连衣裙，面料柔软亲肤，透气舒适，做工精细，版型修身显瘦。"
        "&lt;/span&gt;&lt;/p&gt;&lt;p&gt;&lt;img src=&quot;"
        "http://img01.taobaocdn.com/imgextra/i1/123456789/T2abcdefghij_!!123456789.jpg"
        "&quot; align=&quot;absmiddle&quot; /&gt;&lt;/p&gt;"
        "&lt;p&gt;尺码：S M L "
        "XL；颜色：米白、藏青、酒红。洗涤建议：冷水手洗，不可漂白。&lt;/p&gt;\n";
    std::string out;
    while (out.size() < bytes) {
        out += paragraph;
    }
    return out;
}

Answer makeAnswer(std::size_t descriptionBytes, int pictures, int propertyPictures, int skus) {
    Answer answer{R"(<?xml version="1.0" encoding="utf-8" ?>)", pictures, propertyPictures, skus};
    std::string item;
    item += element("approve_status", "onsale");
    item += element("cid", "50010850");
    item += element("desc", description(descriptionBytes));
    item += element("ems_fee", "20.00") + element("express_fee", "10.00");
    item += element("freight_payer", "seller") + element("has_warranty", "true");
    item += element("input_pids", "20000,13021751") + element("input_str", "自有品牌,A1023");
    item += "<item_imgs>";
    for (int i = 0; i < pictures; ++i) {
        item += element("item_img", element("id", std::to_string(1000 + i)) +
                                        element("position", std::to_string(i)) +
                                        element("url",
                                                "http://img03.taobaocdn.com/bao/uploaded/"
                                                "i3/T1xyz" +
                                                    std::to_string(i) + ".jpg"));
    }
    item += "</item_imgs>";
    item += element("list_time", "2013-06-18 09:05:07");
    item += element("location", element("city", "杭州") + element("state", "浙江"));
    item += element("modified", "2013-06-20 14:30:00") + element("num", "386");
    item += element("outer_id", "QX-2013-0618") + element("post_fee", "8.00");
    item += element("price", "168.00");
    item += "<prop_imgs>";
    for (int i = 0; i < propertyPictures; ++i) {
        item += element("prop_img",
                        element("id", std::to_string(2000 + i)) +
                            element("position", std::to_string(i)) +
                            element("properties", "1627207:" + std::to_string(28320 + i)) +
                            element("url", "http://img04.taobaocdn.com/bao/uploaded/i4/T2p" +
                                               std::to_string(i) + ".jpg"));
    }
    item += "</prop_imgs>";
    item += element("property_alias", "1627207:28320:米白;1627207:28321:藏青");
    item += element("props", "20000:3275069;1627207:28320;1627207:28321;20509:28314;20509:28315");
    item += element("seller_cids", ",352915412,");
    item += "<skus>";
    for (int i = 0; i < skus; ++i) {
        item += element(
            "sku",
            element("created", "2013-06-18 09:05:07") + element("modified", "2013-06-20 14:30:00") +
                element("outer_id", "QX-" + std::to_string(i)) + element("price", "168.00") +
                element("properties", "1627207:" + std::to_string(28320 + i) + ";20509:28314") +
                element("properties_name", "1627207:28320:颜色:米白") +
                element("quantity", std::to_string(10 + i)) +
                element("sku_id", std::to_string(30000000 + i)));
    }
    item += "</skus>";
    item += element("title", "春季新款 纯棉修身连衣裙 韩版显瘦中长款");
    item += element("valid_thru", "14");
    answer.bytes += element("item_get_response", element("item", item));
    return answer;
}

// Every path the collection reads, built once, as a worker would build them per item.
struct Paths {
    std::vector<std::string> fields;
    std::string msg = "@1/msg";
    std::string pictures = std::string(kItem) + "item_imgs";
    std::string propertyPictures = std::string(kItem) + "prop_imgs";
    std::string skus = std::string(kItem) + "skus";
    std::vector<std::string> pictureUrls;
    std::vector<std::string> propertyPictureFields;
    std::vector<std::string> skuFields;
};

Paths makePaths(const Answer& answer) {
    Paths paths;
    for (const std::string_view field : kFields) {
        paths.fields.push_back(std::string(kItem) + std::string(field));
    }
    for (int k = 1; k <= answer.pictures; ++k) {
        paths.pictureUrls.push_back(paths.pictures + "/@" + std::to_string(k) + "/url");
    }
    for (int k = 1; k <= answer.propertyPictures; ++k) {
        for (const char* f : {"/url", "/properties"}) {
            paths.propertyPictureFields.push_back(paths.propertyPictures + "/@" +
                                                  std::to_string(k) + f);
        }
    }
    for (int k = 1; k <= answer.skus; ++k) {
        for (const char* f : {"/price", "/quantity", "/outer_id", "/properties"}) {
            paths.skuFields.push_back(paths.skus + "/@" + std::to_string(k) + f);
        }
    }
    return paths;
}

// The same path syntax walked over pugixml's tree.
pugi::xml_node pugiFind(const pugi::xml_document& doc, std::string_view path) {
    pugi::xml_node current;
    std::size_t begin = 0;
    bool first = true;
    for (;;) {
        const std::size_t slash = path.find('/', begin);
        const std::string_view step = path.substr(begin, slash - begin);
        if (first) {
            current = doc.document_element();
            if (step != current.name() && step != "@1") {
                return {};
            }
            first = false;
        } else if (step.starts_with('@')) {
            int n = 0;
            std::from_chars(step.data() + 1, step.data() + step.size(), n);
            pugi::xml_node child = current.first_child();
            for (; child; child = child.next_sibling()) {
                if (child.type() == pugi::node_element && --n == 0) {
                    break;
                }
            }
            current = child;
        } else {
            pugi::xml_node child = current.first_child();
            while (child && (child.type() != pugi::node_element || step != child.name())) {
                child = child.next_sibling();
            }
            current = child;
        }
        if (!current || slash == std::string_view::npos) {
            return current;
        }
        begin = slash + 1;
    }
}

int pugiChildCount(const pugi::xml_document& doc, std::string_view path) {
    int n = 0;
    for (pugi::xml_node child : pugiFind(doc, path).children()) {
        n += child.type() == pugi::node_element;
    }
    return n;
}

// Everything one pass over an answer gives: the three child counts, then every text in the
// order the collection reads them.
struct Reading {
    std::vector<int> counts;
    std::vector<std::string> texts;
    bool operator==(const Reading&) const = default;
};

template <typename Count, typename Read>
std::size_t readAll(const Paths& paths, Count&& count, Read&& read) {
    std::size_t total = 0;
    for (const std::string* path : {&paths.pictures, &paths.propertyPictures, &paths.skus}) {
        total += static_cast<std::size_t>(count(*path));
    }
    for (const auto* list :
         {&paths.fields, &paths.pictureUrls, &paths.propertyPictureFields, &paths.skuFields}) {
        for (const std::string& path : *list) {
            total += read(path).size();
        }
    }
    total += read(paths.msg).size();
    return total;
}

// pugixml doing the work XmlDocument does: no entity references decoded, line ends left as they
// are, CDATA sections kept; and pugixml as it parses by default, for reference.
constexpr unsigned kSameWork = pugi::parse_minimal | pugi::parse_cdata;
constexpr unsigned kDefault = pugi::parse_default;

bool pugiLoad(pugi::xml_document& doc, const Answer& a, unsigned options) {
    return doc.load_buffer(a.bytes.data(), a.bytes.size(), options, pugi::encoding_utf8);
}

std::size_t readOurs(const quill::XmlDocument& doc, const Paths& paths, Reading* kept = nullptr) {
    return readAll(
        paths,
        [&](const std::string& path) {
            const int n = doc.childCountAt(path);
            if (kept) {
                kept->counts.push_back(n);
            }
            return n;
        },
        [&](const std::string& path) {
            std::string text = doc.textAt(path);
            if (kept) {
                kept->texts.push_back(text);
            }
            return text;
        });
}

std::size_t readPugi(const pugi::xml_document& doc, const Paths& paths, Reading* kept = nullptr) {
    return readAll(
        paths,
        [&](const std::string& path) {
            const int n = pugiChildCount(doc, path);
            if (kept) {
                kept->counts.push_back(n);
            }
            return n;
        },
        [&](const std::string& path) {
            std::string text = quill::utf8ToGbk(pugiFind(doc, path).child_value());
            if (kept) {
                kept->texts.push_back(text);
            }
            return text;
        });
}

const Answer& answer(bool large) {
    static const Answer small = makeAnswer(2'000, 5, 4, 6);
    static const Answer big = makeAnswer(290'000, 5, 8, 16);
    return large ? big : small;
}

// What pugixml reads from an answer with those options; the yardstick of every timed pass.
const Reading& pugiReading(bool large, unsigned options) {
    static std::map<std::pair<bool, unsigned>, Reading> readings;
    Reading& reading = readings[{large, options}];
    if (reading.counts.empty()) {
        pugi::xml_document doc;
        if (pugiLoad(doc, answer(large), options)) {
            readPugi(doc, makePaths(answer(large)), &reading);
        }
    }
    return reading;
}

std::size_t totalOf(const Reading& reading) {
    std::size_t total = 0;
    for (const int n : reading.counts) {
        total += static_cast<std::size_t>(n);
    }
    for (const std::string& text : reading.texts) {
        total += text.size();
    }
    return total;
}

// Every timed pass must read as much as the reference reading: a pass that loads nothing or
// misses a path is not the whole work, and the run fails.
void ours(benchmark::State& state) {
    const bool large = state.range(0) != 0;
    const Answer& a = answer(large);
    const Paths paths = makePaths(a);
    const std::size_t expected = totalOf(pugiReading(large, kSameWork));
    quill::XmlDocument doc;
    for (auto _ : state) {
        const bool loaded = doc.load(a.bytes);
        const std::size_t total = readOurs(doc, paths);
        if (!loaded || total != expected) {
            state.SkipWithError("XmlDocument did not read the whole answer");
            break;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * a.bytes.size()));
}

template <unsigned options>
void pugixml(benchmark::State& state) {
    const bool large = state.range(0) != 0;
    const Answer& a = answer(large);
    const Paths paths = makePaths(a);
    const std::size_t expected = totalOf(pugiReading(large, options));
    pugi::xml_document doc;
    for (auto _ : state) {
        const bool loaded = pugiLoad(doc, a, options);
        const std::size_t total = readPugi(doc, paths);
        if (!loaded || total != expected) {
            state.SkipWithError("pugixml did not read the whole answer");
            break;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * a.bytes.size()));
}

// Ours and pugixml doing the same work must read the same counts and texts, and every text
// but the message must be there. pugixml's default reading differs only in the description,
// whose entities it decodes.
bool sameReadings() {
    bool same = true;
    for (const bool large : {false, true}) {
        const Answer& a = answer(large);
        const Paths paths = makePaths(a);
        quill::XmlDocument doc;
        Reading mine;
        if (!doc.load(a.bytes)) {
            std::printf("FAILED: XmlDocument does not load the %s answer\n",
                        large ? "large" : "small");
            return false;
        }
        readOurs(doc, paths, &mine);
        const Reading& fair = pugiReading(large, kSameWork);
        Reading plain = pugiReading(large, kDefault);
        const std::vector<int> counts = {a.pictures, a.propertyPictures, a.skus};
        std::size_t emptyTexts = 0;
        for (const std::string& text : mine.texts) {
            emptyTexts += text.empty();
        }
        const std::size_t desc = paths.fields.size() - 1;
        const bool decoded = plain.texts.size() > desc && plain.texts[desc] != mine.texts[desc];
        if (decoded) {
            plain.texts[desc] = mine.texts[desc];
        }
        std::printf("%s answer: %zu bytes, %zu texts read, readers %s\n", large ? "large" : "small",
                    a.bytes.size(), mine.texts.size(),
                    mine == fair && mine == plain && mine.counts == counts && emptyTexts == 1
                        ? "agree"
                        : "DISAGREE");
        if (mine != fair || mine.counts != counts || emptyTexts != 1) {
            std::printf(
                "FAILED: XmlDocument and pugixml doing the same work read different "
                "things, or missed a text\n");
            same = false;
        }
        if (mine != plain || !decoded) {
            std::printf("FAILED: pugixml's default reading differs beyond the description\n");
            same = false;
        }
    }
    return same;
}

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            failed_ |= run.error_occurred;
            if (!run.error_occurred) {
                seconds_[run.run_name.function_name + "/" + run.run_name.args] =
                    run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    bool failed() const { return failed_; }
    void printRatios() const {
        const char* sizes[] = {"small", "large"};
        for (int i = 0; i < 2; ++i) {
            const std::string arg = "/" + std::to_string(i);
            const auto ours = seconds_.find("xml/ours" + arg);
            const auto fair = seconds_.find("xml/pugixml-same-work+gbk" + arg);
            const auto plain = seconds_.find("xml/pugixml-default+gbk" + arg);
            if (ours == seconds_.end() || fair == seconds_.end() || plain == seconds_.end()) {
                continue;  // filtered out
            }
            const double o = ours->second;
            std::printf(
                "ratio xml %s: %.2fx  (ours / pugixml doing the same work: no entities or line "
                "ends decoded, texts read converted with utf8ToGbk; against pugixml's default "
                "options %.2fx; %.1f us per answer of %zu bytes)\n",
                sizes[i], o / fair->second, o / plain->second, o / 1000.0,
                answer(i == 1).bytes.size());
        }
    }

  private:
    std::map<std::string, double> seconds_;
    bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    // --smoke: a few passes of each, to show every reader does the whole work; no ratios.
    const bool smoke = takeSmokeFlag(argc, argv);
    if (!sameReadings()) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    for (const auto& [name, function] :
         {std::pair{"xml/ours", &ours}, std::pair{"xml/pugixml-same-work+gbk", &pugixml<kSameWork>},
          std::pair{"xml/pugixml-default+gbk", &pugixml<kDefault>}}) {
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name, function);
        b->Arg(0)->Arg(1);
        if (smoke) {
            b->Iterations(3);
        } else {
            b->MinTime(0.3);
        }
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.failed()) {
        std::printf("FAILED: a timed pass did not read the whole answer\n");
        return 1;
    }
    if (!smoke) {
        reporter.printRatios();
    }
    return 0;
}
