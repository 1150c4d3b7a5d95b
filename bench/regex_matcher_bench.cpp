// RegexMatcher against std::wregex on generated shop pages.
//
// Each page (GBK, about 300 KB) repeats one layout's item markup with Chinese names and
// prices. On each page both engines run the item and price patterns of all three layouts, as
// the page walk does for a page of the last layout, and read the groups of every match back as
// GBK. std::wregex gets the page as wide text, converted inside the timed part just as
// RegexMatcher converts to UTF-8. Both engines must read the same groups, every group the page's
// items hold, in every timed pass, or the program fails.
//
// Usage: regex_matcher_bench [--smoke] [Google Benchmark flags]

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "common/gbk_literal.h"
#include "common/gbk_text.h"
#include "smoke_flag.h"
#include "web/regex_matcher.h"

namespace {

using quill::operator""_gbk;

struct Pattern {
    std::string text;  // GBK
    int groups;
};

const std::vector<Pattern>& shopPatterns() {
    static const std::vector<Pattern> patterns = {
        {"<a target=\"_blank\" href=\"(.*?)\" class=\"permalink\" style=\"\">\n(.*?)\n\\s*</a>", 2},
        {"&yen;</s><strong>(.*?)</strong>\n", 1},
        {"<a class=\"item-name\" href=\".*?id=(.*?)\" target=\"_blank\">(.*?)</a>", 2},
        {"<span class=\"c-price\">(.*?)</span>", 1},
        {"<a title=\"(.*?)\"  href=\".*?id=(.*?)\" target=\"_blank\">", 2},
        {"<strong>(.*?) 元</strong>"_gbk, 1},
    };
    return patterns;
}

struct Page {
    std::string gbk;
    std::size_t items = 0;
};

// A page of one layout (0 "普通", 1 "旺铺", 2 "店铺街"), about targetBytes long.
Page makePage(int layout, std::size_t targetBytes) {
    static const char* const kWords[] = {"2013新款", "韩版", "修身", "显瘦", "连衣裙", "雪纺",
                                         "长袖",     "包邮", "女装", "春装", "正品",   "特价",
                                         "羊毛衫",   "针织", "开衫", "外套", "百搭",   "纯棉"};
    std::mt19937 random(20130618u + static_cast<unsigned>(layout));
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::string page =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"gbk\">\n<title>店铺首页</title>\n"
        "</head>\n<body>\n<div class=\"shop-hd\">本店所有宝贝</div>\n";
    int item = 0;
    for (; page.size() < targetBytes; ++item) {
        std::string name;
        for (int w = 3 + pick(4); w > 0; --w) {
            name += kWords[pick(std::size(kWords))];
            name += w % 2 ? " " : "";
        }
        const std::string id = std::to_string(13000000000LL + item * 7919LL);
        const std::string price = std::to_string(10 + pick(990)) + "." + std::to_string(pick(10)) +
                                  std::to_string(pick(10));
        const std::string picture = "http://img0" + std::to_string(1 + pick(4)) +
                                    ".taobaocdn.com/bao/uploaded/i" + std::to_string(pick(4)) +
                                    "/T1" + id + "_!!0-item_pic.jpg_160x160.jpg";
        if (layout == 0) {
            page +=
                "<div class=\"item\">\n<div class=\"pic\"><a href=\"http://item.taobao.com/"
                "item.htm?id=" +
                id + "&ali_refid=a3_420432\" target=\"_blank\"><img src=\"" + picture +
                "\" alt=\"" + name +
                "\"></a></div>\n<div class=\"desc\"><a target=\"_blank\" "
                "href=\"http://item.taobao.com/item.htm?id=" +
                id + "&ali_refid=a3_420432\" class=\"permalink\" style=\"\">\n" + name +
                "\n            </a></div>\n<div class=\"price\"><s>&yen;</s><strong>" + price +
                "</strong>\n</div>\n<div class=\"sales\">已售出 <em>" + std::to_string(pick(500)) +
                "</em> 件</div>\n</div>\n";
        } else if (layout == 1) {
            page +=
                "<dl class=\"item\">\n<dt class=\"photo\"><a href=\"http://detail.tmall.com/"
                "item.htm?spm=a1z10.3.w4011&id=" +
                id + "\" target=\"_blank\"><img alt=\"" + name + "\" src=\"" + picture +
                "\"></a></dt>\n<dd class=\"detail\">\n<a class=\"item-name\" "
                "href=\"http://detail.tmall.com/item.htm?spm=a1z10.3.w4011&id=" +
                id + "\" target=\"_blank\">" + name +
                "</a>\n<div class=\"attribute\"><div class=\"cprice-area\"><span "
                "class=\"symbol\">&yen;</span><span class=\"c-price\">" +
                price +
                " </span></div>\n<div class=\"sale-area\">总销量：<span class=\"sale-num\">" +
                std::to_string(pick(500)) + "</span></div></div>\n</dd>\n</dl>\n";
        } else {
            page += "<li class=\"item\">\n<div class=\"pic\"><a title=\"" + name +
                    "\"  href=\"http://item.taobao.com/item.htm?id=" + id +
                    "\" target=\"_blank\"><img src=\"" + picture +
                    "\"></a></div>\n<div class=\"info\"><p class=\"title\"><a "
                    "href=\"http://item.taobao.com/item.htm?id=" +
                    id + "\">" + name + "</a></p>\n<p class=\"price\"><strong>" + price +
                    " 元</strong></p>\n<p class=\"sales\">最近成交" + std::to_string(pick(500)) +
                    "笔</p></div>\n</li>\n";
        }
    }
    page += "</body>\n</html>\n";
    return {quill::utf8ToGbk(page), static_cast<std::size_t>(item)};
}

const std::vector<Page>& pages() {
    static const std::vector<Page> all = {makePage(0, 300'000), makePage(1, 300'000),
                                          makePage(2, 300'000)};
    return all;
}

// Each item's markup matches its layout's item pattern (two groups) and price pattern (one)
// and nothing else: a pass that reads fewer groups missed items.
std::size_t expectedPieces(const Page& page) {
    return page.items * 3;
}

const char* const kLayoutNames[] = {"plain", "mall", "street"};

std::wstring toWide(std::string_view gbk) {
    const std::u16string utf16 = quill::gbkToUtf16(gbk);
    return std::wstring(utf16.begin(), utf16.end());  // GBK has no characters beyond the BMP
}

std::string fromWide(const std::wstring& wide) {
    return quill::utf16ToGbk(std::u16string(wide.begin(), wide.end()));
}

// Every group of every match of every pattern, in order; the two engines must agree.
using Pieces = std::vector<std::string>;

// As the page walk does: one matcher for the item patterns, one for the price patterns.
Pieces runOurs(const std::string& page) {
    Pieces pieces;
    quill::RegexMatcher matchers[2];
    for (std::size_t i = 0; i < shopPatterns().size(); ++i) {
        const Pattern& p = shopPatterns()[i];
        quill::RegexMatcher& matcher = matchers[i % 2];
        matcher.create(p.text);
        const int n = matcher.execute(page);
        for (int m = 1; m <= n; ++m) {
            for (int g = 1; g <= p.groups; ++g) {
                pieces.push_back(matcher.subMatch(m, g));
            }
        }
    }
    return pieces;
}

Pieces runWregex(const std::string& page) {
    Pieces pieces;
    const std::wstring wide = toWide(page);
    for (const auto& p : shopPatterns()) {
        const std::wregex re(toWide(p.text),
                             std::regex_constants::ECMAScript | std::regex_constants::icase);
        for (std::wsregex_iterator it(wide.begin(), wide.end(), re), end; it != end; ++it) {
            for (int g = 1; g <= p.groups; ++g) {
                pieces.push_back(fromWide((*it)[g].str()));
            }
        }
    }
    return pieces;
}

// Every timed pass must read every group of the page, or the run fails.
template <Pieces (*engine)(const std::string&)>
void timedPasses(benchmark::State& state) {
    const Page& page = pages()[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) {
        const Pieces pieces = engine(page.gbk);
        if (pieces.size() != expectedPieces(page)) {
            state.SkipWithError("a pass missed groups of the page");
            break;
        }
        benchmark::DoNotOptimize(pieces.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.gbk.size()));
    state.SetLabel(kLayoutNames[state.range(0)]);
}

// Prints the usual table, then the ratios of the two engines' CPU times from this run (the
// machine is shared, so CPU time is steadier than wall time).
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            failed_ |= run.error_occurred;
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                times_[run.run_name.function_name + "/" + run.run_name.args] =
                    run.GetAdjustedCPUTime();
            }
        }
    }

    bool failed() const { return failed_; }

    void printRatios() const {
        double ours = 0;
        double theirs = 0;
        for (int layout = 0; layout < 3; ++layout) {
            const auto a = times_.find("BM_RegexMatcher/" + std::to_string(layout));
            const auto b = times_.find("BM_Wregex/" + std::to_string(layout));
            if (a == times_.end() || b == times_.end() || b->second <= 0) {
                continue;
            }
            std::printf("ratio regex vs wregex (%s page): %.4fx\n", kLayoutNames[layout],
                        a->second / b->second);
            ours += a->second;
            theirs += b->second;
        }
        if (theirs > 0) {
            std::printf("ratio regex vs wregex: %.4fx\n", ours / theirs);
        }
    }

  private:
    std::map<std::string, double> times_;
    bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    // --smoke: one pass of each engine on each page, to show the whole work is done; no ratios.
    const bool smoke = takeSmokeFlag(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (std::size_t layout = 0; layout < pages().size(); ++layout) {
        const Page& page = pages()[layout];
        const Pieces ours = runOurs(page.gbk);
        const Pieces theirs = runWregex(page.gbk);
        std::printf("%s page: %zu bytes, %zu items, %zu groups read (%zu expected), engines %s\n",
                    kLayoutNames[layout], page.gbk.size(), page.items, ours.size(),
                    expectedPieces(page), ours == theirs ? "agree" : "DISAGREE");
        if (ours != theirs || ours.size() != expectedPieces(page)) {
            std::printf("FAILED: the engines must read the same groups, all of them\n");
            return 1;
        }
    }
    benchmark::internal::Benchmark* ours =
        benchmark::RegisterBenchmark("BM_RegexMatcher", &timedPasses<runOurs>);
    benchmark::internal::Benchmark* theirs =
        benchmark::RegisterBenchmark("BM_Wregex", &timedPasses<runWregex>);
    for (benchmark::internal::Benchmark* b : {ours, theirs}) {
        b->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
        if (smoke) {
            b->Iterations(1);
        }
    }
    if (!smoke) {
        theirs->MinTime(0.2);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.failed()) {
        std::printf("FAILED: a timed pass did not read every group\n");
        return 1;
    }
    if (!smoke) {
        reporter.printRatios();
    }
    return 0;
}
