// The desktop program's click to painted seen from outside, as on a seller's screen: a real
// input sent through the X server (XTest), then a small region of the screen read back in a
// tight loop until its pixels change. What it sees includes everything between the hand and
// the eye: the X server's input, the program's event loop and paint, its copy of the frame to
// the server, and the server's drawing of it. The probe's own reading of the region is timed
// and printed, so that the figures' resolution is known.
//
// Inputs go round: the header bar to the settings page and back, two wheel steps down the
// list and one up. Between inputs it waits, so that each starts from a still screen. An input
// whose change does not show within 5 s counts as missed.
//
// Points and regions are in the window's client area, X,Y and X,Y,W,H.
// Usage: screen_probe --label NAME [--rounds N] [--title TEXT] --away X,Y --back X,Y
//          --body X,Y,W,H --list X,Y --rows X,Y,W,H [--first-click X,Y] [--stop-on TITLE]
//          [--pause MS] [--gap US] [--socket] [--smoke]
//   --away, --back   the header bar's entries of the settings page and of the list's page
//   --body           a region of the page body that differs between those two pages
//   --list, --rows   where the wheel turns, and a region of list rows that scrolling moves
//   --first-click    clicked once, untimed, before the rounds ("开始采集" to start a run)
//   --stop-on        ends the rounds when a window with this title shows (a run's end)
//   --pause          the wait before each input (400 ms)
//   --gap            a sleep between two readings of the screen, so that the probe does not
//                    keep a processor and the X server busy while it waits (0: a tight loop)
//   --socket         reads the screen through the X socket (XGetImage) instead of shared
//                    memory: slower readings, as a probe without MIT-SHM has them
//   --smoke          one round, no figures: exits non-zero when an input was not painted or
//                    no page switch was timed

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "smoke_flag.h"
#include "x_screen.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::Point;
using bench::Region;

constexpr double kGiveUpMs = 5000;
constexpr double kStillMs = 150;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one;
    std::string five;
    file >> one >> five;
    return one + " " + five;
}

struct Options {
    std::string label;
    std::string title = "Quillmor V";
    std::string stopOn;
    int rounds = 8;
    int pauseMs = 400;
    int gapUs = 0;
    bool socket = false;
    Point away;
    Point back;
    Point list;
    Region body;
    Region rows;
    std::optional<Point> firstClick;
};

bool parseNumbers(const char* text, int* out, int count) {
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        out[i] = static_cast<int>(std::strtol(text, &end, 10));
        if (end == text || (i + 1 < count ? *end != ',' : *end != '\0')) {
            return false;
        }
        text = end + 1;
    }
    return true;
}

bool parse(int argc, char** argv, Options& o) {
    bool haveAway = false, haveBack = false, haveList = false, haveBody = false, haveRows = false;
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--socket") {
            o.socket = true;
            --i;
            continue;
        }
        if (i + 1 == argc) {
            return false;
        }
        const char* value = argv[i + 1];
        int n[4] = {};
        bool ok = true;
        if (name == "--label") {
            o.label = value;
        } else if (name == "--title") {
            o.title = value;
        } else if (name == "--stop-on") {
            o.stopOn = value;
        } else if (name == "--rounds") {
            ok = parseNumbers(value, &o.rounds, 1) && o.rounds > 0;
        } else if (name == "--pause") {
            ok = parseNumbers(value, &o.pauseMs, 1) && o.pauseMs >= 0;
        } else if (name == "--gap") {
            ok = parseNumbers(value, &o.gapUs, 1) && o.gapUs >= 0;
        } else if (Point* p = name == "--away"          ? (haveAway = true, &o.away)
                              : name == "--back"        ? (haveBack = true, &o.back)
                              : name == "--list"        ? (haveList = true, &o.list)
                              : name == "--first-click" ? &o.firstClick.emplace()
                                                        : nullptr) {
            ok = parseNumbers(value, n, 2);
            *p = Point{n[0], n[1]};
        } else if (Region* r = name == "--body"   ? (haveBody = true, &o.body)
                               : name == "--rows" ? (haveRows = true, &o.rows)
                                                  : nullptr) {
            ok = parseNumbers(value, n, 4) && n[2] > 0 && n[3] > 0;
            *r = Region{n[0], n[1], n[2], n[3]};
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "screen_probe: bad option %s %s\n", name.c_str(), value);
            return false;
        }
    }
    return !o.label.empty() && haveAway && haveBack && haveList && haveBody && haveRows;
}

// Per kind of input: when its region first changed, and when it last changed before staying
// still (the whole change drawn, where the window draws it in more than one piece).
struct Summary {
    std::vector<double> first;
    std::vector<double> last;
    int missed = 0;

    void print(const char* label, const char* kind) const {
        printLine(label, kind, first);
        printLine(label, "  all drawn", last);
        if (missed > 0) {
            std::printf("%-6s %-12s %d not painted within 5 s\n", label, kind, missed);
        }
    }

  private:
    static void printLine(const char* label, const char* kind, std::vector<double> s) {
        if (s.empty()) {
            std::printf("%-6s %-12s no input painted\n", label, kind);
            return;
        }
        std::sort(s.begin(), s.end());
        const auto at = [&](double q) {
            return s[std::min(s.size() - 1,
                              static_cast<std::size_t>(std::lround(q * (s.size() - 1))))];
        };
        std::printf("%-6s %-12s %3zu inputs  median %6.1f  90th %6.1f  largest %6.1f ms\n", label,
                    kind, s.size(), at(0.5), at(0.9), s.back());
    }
};

class Probe {
  public:
    Probe(bench::XScreen& screen, const Options& o) : screen_(screen), o_(o) {}

    // The cost of one reading of the body region, the probe's resolution.
    void printPollCost() {
        std::vector<double> costs;
        for (int i = 0; i < 50; ++i) {
            const auto begin = Clock::now();
            screen_.grab(o_.body);
            costs.push_back(msBetween(begin, Clock::now()));
        }
        std::sort(costs.begin(), costs.end());
        std::printf("%-6s one poll (%s of %dx%d): median %.2f, largest %.2f ms\n", o_.label.c_str(),
                    screen_.sharedMemory() ? "XShmGetImage" : "XGetImage", o_.body.w, o_.body.h,
                    costs[costs.size() / 2], costs.back());
    }

    // Returns false when the stop window showed: the rounds end there.
    bool round() {
        return pageSwitch(o_.away) && pageSwitch(o_.back) && scroll(true) && scroll(true) &&
               scroll(false);
    }

    Summary pages;
    Summary scrolls;

  private:
    // One reading of the region, after the pause between readings if one was asked for.
    std::vector<char> poll(Region region) {
        if (o_.gapUs > 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(o_.gapUs));
        }
        return screen_.grab(region);
    }

    bool stopShown() { return !o_.stopOn.empty() && screen_.windowShown(o_.stopOn); }

    bool pageSwitch(Point entry) {
        return timed(pages, o_.body, [&] { screen_.click(entry); });
    }
    bool scroll(bool down) {
        return timed(scrolls, o_.rows, [&] { screen_.wheel(o_.list, down); });
    }

    template <typename Input>
    bool timed(Summary& into, Region region, Input input) {
        std::this_thread::sleep_for(std::chrono::milliseconds(o_.pauseMs));
        if (stopShown()) {
            return false;
        }
        const std::vector<char> before = screen_.grab(region);
        input();
        const auto sent = Clock::now();
        for (;;) {
            const std::vector<char> now = poll(region);
            const auto seen = Clock::now();
            if (now != before) {
                into.first.push_back(msBetween(sent, seen));
                into.last.push_back(msBetween(sent, stillSince(region, now, seen)));
                return true;
            }
            if (msBetween(sent, seen) > kGiveUpMs) {
                if (stopShown()) {
                    return false;  // the run's end took the input
                }
                ++into.missed;
                std::printf("%-6s an input was not painted within 5 s\n", o_.label.c_str());
                return true;
            }
        }
    }

    // Polls on until the region has not changed for kStillMs (5 s at most); returns when it
    // last changed.
    Clock::time_point stillSince(Region region, std::vector<char> shown, Clock::time_point at) {
        const Clock::time_point begin = at;
        for (;;) {
            std::vector<char> now = poll(region);
            const auto seen = Clock::now();
            if (now != shown) {
                shown = std::move(now);
                at = seen;
            } else if (msBetween(at, seen) > kStillMs || msBetween(begin, seen) > kGiveUpMs) {
                return at;
            }
        }
    }

    bench::XScreen& screen_;
    const Options& o_;
};

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = takeSmokeFlag(argc, argv);
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: screen_probe --label NAME [--rounds N] [--title TEXT] --away X,Y "
                     "--back X,Y --body X,Y,W,H --list X,Y --rows X,Y,W,H [--first-click X,Y] "
                     "[--stop-on TITLE] [--pause MS] [--gap US] [--socket] [--smoke]\n");
        return 64;
    }
    bench::XScreen screen;
    screen.useShm = !o.socket;
    if (!screen.open() || !screen.hasXTest()) {
        std::fprintf(stderr, "screen_probe: no X display with the XTest extension\n");
        return 1;
    }
    if (!screen.findWindow(o.title)) {
        std::fprintf(stderr, "screen_probe: no window titled \"%s\"\n", o.title.c_str());
        return 1;
    }
    if (smoke) {
        o.rounds = 1;
    }
    Probe probe(screen, o);
    if (!smoke) {
        probe.printPollCost();
    }
    const std::string loadBefore = loadAverage();
    if (o.firstClick) {
        screen.click(*o.firstClick);
    }
    const auto begin = Clock::now();
    int rounds = 0;
    while (rounds < o.rounds && probe.round()) {
        ++rounds;
    }
    const int missed = probe.pages.missed + probe.scrolls.missed;
    if (smoke) {
        std::printf("%s: %zu inputs painted, %d missed; no figures\n", o.label.c_str(),
                    probe.pages.first.size() + probe.scrolls.first.size(), missed);
        return missed == 0 && !probe.pages.first.empty() ? 0 : 1;
    }
    std::printf("%-6s %d rounds in %.1f s, load average (1, 5 min) %s -> %s\n", o.label.c_str(),
                rounds, msBetween(begin, Clock::now()) / 1000, loadBefore.c_str(),
                loadAverage().c_str());
    probe.pages.print(o.label.c_str(), "page switch");
    probe.scrolls.print(o.label.c_str(), "list scroll");
    return missed == 0 ? 0 : 1;
}
