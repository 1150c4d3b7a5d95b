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
#include "item_answer.h"
#include "smoke_flag.h"
#include "web/xml_document.h"

namespace {

using quill::bench::Answer;
using quill::bench::makeAnswer;
using quill::bench::makePaths;
using quill::bench::Paths;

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
