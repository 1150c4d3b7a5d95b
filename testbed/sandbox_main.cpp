// quillmor-sandbox: the project's loopback stand-in for the marketplace, its gateway and the
// vendor server. Prints one name=value line per address, then "ready", and serves until
// SIGTERM or SIGINT.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "program_home.h"
#include "sandbox_server.h"

namespace {

using quill::sandbox::Credential;
using quill::sandbox::SandboxConfig;
using quill::sandbox::SandboxServer;

// The second column of the fault part is the name a switch has at run time. main derives it from
// the flag by turning "-" into "_", so a new fault switch that takes a value needs a line here but
// no branch in main; one without a value needs both.
constexpr const char* kUsage = R"(usage: quillmor-sandbox [options]

  --port N                main port on 127.0.0.1; 0 (default) takes free ports. With a fixed
                          N the mall takes N+1 and the shops N+2 to N+6
  --seed N                catalogue seed (default 1)
  --items N               number of items (default 40; 8 or more cover every case)
  --picture-bytes N       pad every picture to about N bytes (default 0: smallest)
  --picture-shape M,P,D   every item alike: M main, P (0 to 3) property and D description
                          pictures (default: eight kinds of item in turn)
  --threads N             request threads shared by all servers (default 64)
  --backlog N             each server's queue of connections not yet accepted (default 256);
                          a short one drops the handshakes of a burst, as a busy server does
  --time-window S         allowed distance of a time stamp from the local clock (default 600)
  --credential KEY:SECRET an accepted app key and secret; repeat for more. Replaces the
                          default three pairs (which app2.xml lists)
  --write-home DIR        write DIR/options/endpoints.ini, DIR/options/app2.xml and
                          DIR/sample-list.txt for this instance
  --verbose               one line per answer on stderr: ms since start, ports, status
  --picture-base URL      picture addresses start with URL ("https://127.0.0.1:PORT", a TLS
                          front of the main server) instead of the main server's address

fault switches (also at run time: POST /control?name=value&..., GET /control to read):
  --latency-ms N          latency_ms      added before every answer (not /control)
  --connect-delay-ms N    connect_delay_ms  added once more before the first answer on each
                                          new connection (a handshake); connections stay
                                          open while the client keeps them
  --bandwidth-kbps N      bandwidth_kbps  every body goes out at most N KiB a second per
                                          connection (0: no cap)
  --refuse-key KEY        refuse_key      this app key is always refused (code 11)
  --key-error KEY:CODE,.. key_error       calls with KEY are refused with CODE: 11, 12, 13,
                                          24, 25, 28, 29 or 31
  --clock-skew-seconds N  clock_skew_seconds  the gateway's clock is N seconds off (may be
                                          negative) when it checks time stamps
  --call-limit N          call_limit      gateway calls per key before code 7; 0 = none
  --stall-items IDS       stall_items     ids ("a,b" or "*") whose gateway calls never answer
  --flaky-items IDS       flaky_items     the first flaky_times gateway calls of each id
                                          stall like stall_items, later ones answer
  --unavailable-items IDS unavailable_items  the first flaky_times calls of each id get 503
                                          and an HTML page, later ones answer
  --flaky-times N         flaky_times     failed calls per id of the two above (default 1),
                                          each counted from when it or this was last set
  --block-page-items IDS  block_page_items  ids answered 200 with an HTML verification page
  --service-error-items IDS service_error_items  ids answered with the gateway's error 15
                                          (sub-code isv.item-get-service-error)
  --truncate-items IDS    truncate_items  ids whose answer XML is cut in half
  --error500-items IDS    error500_items  ids answered with status 500 and an HTML page
  --picture-fault MODE    picture_fault   none, stall, reset, empty, 404, 503once (503 for
                                          the first request of each path, then the picture)
                                          or html (a login page in the picture's place)
  --picture-match TEXT    picture_match   the picture fault only hits paths containing TEXT
  --vendor-empty          vendor_empty    app2.xml answers with an empty body
  --vendor-drip           vendor_drip     app2.xml comes a byte every half second
  --vendor-incomplete     vendor_incomplete  app2.xml also holds entries without a key or secret
  --hostile-names         hostile_names   item and shop pages carry "|", "||", CR and LF in
                                          names and prices, and ids that are not ids
  --stall-seconds N       stall_seconds   longest wait of a stalled answer (default 120); a
                                          stalled gateway call then gets a 500 page
  --description-kb N      description_kb  every description gets N KiB of text more
  control only: reset (every switch off, the gateway's counters 0), reset_counts,
    walk_fault=none|block|login|403|503|stall  shop and category pages answer with a
                          verification page (200), a 302 to a login address, 403, 503 or
                          no answer for up to stall_seconds, then the page
    walk_fault_pages=N,.. the page numbers it hits ("*": every one)
    walk_fault_times=N    requests of each page address that get it (0, the default: all)
)";

// Accepts text only if all of it is a decimal number from low to high, both included, and leaves
// out alone otherwise. strtoll allows leading spaces and a sign, so "+5" passes as 5.
bool parseNumber(std::string_view text, long long low, long long high, long long& out) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    // strtoll reads up to a terminating zero, which a string_view does not promise.
    const std::string copy(text);
    const long long value = std::strtoll(copy.c_str(), &end, 10);
    // A character left at end means trailing text, as in "12x", or no number at all. On overflow
    // strtoll returns the largest or smallest long long, which the range test refuses because the
    // bounds passed in this program lie well inside those.
    if (*end != '\0' || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

// "M,P,D": main, property (at most 3, the colours there are) and description pictures.
bool parseShape(std::string_view text, quill::sandbox::PictureShape& shape) {
    // When the first comma is missing, second takes over npos, so the one test below covers either
    // missing comma. A third comma ends up in the last piece, where parseNumber refuses it.
    const std::size_t first = text.find(',');
    const std::size_t second = first == std::string_view::npos ? first : text.find(',', first + 1);
    if (second == std::string_view::npos) {
        return false;
    }
    long long main = 0, property = 0, description = 0;
    // For "4,2,6" first is 1 and second is 3, so the middle piece is the 3 - 1 - 1 = 1 character
    // from position 2. shape is written only after all three numbers have passed.
    if (!parseNumber(text.substr(0, first), 0, 100, main) ||
        !parseNumber(text.substr(first + 1, second - first - 1), 0, 3, property) ||
        !parseNumber(text.substr(second + 1), 0, 100, description)) {
        return false;
    }
    shape = {static_cast<int>(main), static_cast<int>(property), static_cast<int>(description)};
    return true;
}

// Returns the exit status, so main can print and leave in one statement. Status 2 is for a bad
// command line; failures to start or to write the folder give 1.
int usageError(const std::string& message) {
    std::fprintf(stderr, "quillmor-sandbox: %s\n(--help lists the options)\n", message.c_str());
    return 2;
}

}  // namespace

// Works in a fixed order: read the options, block the stop signals, build the server, apply the
// fault switches, start it, write the home folder, print the addresses and wait. Apart from
// --help, nothing goes to stdout from here before the server has started and the folder, if asked
// for, is written.
int main(int argc, char** argv) {
    SandboxConfig config;
    // Set by the first --credential, which throws out the default pairs; later ones add to the
    // list.
    bool ownCredentials = false;
    std::string home;
    // Fault switches wait here until there is a server to apply them to. They keep the order of
    // the command line, so for a name given twice the later value is applied last.
    std::vector<std::pair<std::string, std::string>> switches;

    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        std::string value;
        bool hasValue = false;
        // Cuts "--name=value" at the first "=", so the value may hold more of them:
        // "--credential=k:a=b" gives "k:a=b". The rfind from position 0 tests for a leading "--";
        // other arguments are not cut.
        if (const auto eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = flag.substr(eq + 1);
            flag.resize(eq);
            hasValue = true;
        }
        // Leaves the flag's value in value. Without a "=" part it uses up the next argument by
        // moving i, whatever that argument looks like, so it must run only once for each flag.
        const auto takeValue = [&]() -> bool {
            if (hasValue) {
                return true;
            }
            if (i + 1 >= argc) {
                return false;
            }
            value = argv[++i];
            return true;
        };
        long long number = 0;
        // Ends the program at once, so arguments after it are not looked at.
        if (flag == "--help" || flag == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (flag == "--verbose") {
            config.verbose = true;
        } else if (flag == "--vendor-empty") {
            // The four switches of this kind never use up the next argument: alone they mean "1",
            // and another value needs the "=" form, as in "--vendor-empty=0".
            switches.emplace_back("vendor_empty", hasValue ? value : "1");
        } else if (flag == "--vendor-drip") {
            switches.emplace_back("vendor_drip", hasValue ? value : "1");
        } else if (flag == "--vendor-incomplete") {
            switches.emplace_back("vendor_incomplete", hasValue ? value : "1");
        } else if (flag == "--hostile-names") {
            switches.emplace_back("hostile_names", hasValue ? value : "1");
        } else if (!takeValue()) {
            // The condition above has a side effect: it fetches the value for every branch that
            // follows. A flag that takes no value must therefore be tested before it, or it would
            // swallow the next argument.
            return usageError(flag + " needs a value");
        } else if (flag == "--port") {
            if (!parseNumber(value, 0, 65530, number)) {
                return usageError("bad port: " + value);
            }
            config.port = static_cast<int>(number);
        } else if (flag == "--seed") {
            if (!parseNumber(value, 0, 1LL << 62, number)) {
                return usageError("bad seed: " + value);
            }
            config.seed = static_cast<std::uint64_t>(number);
        } else if (flag == "--items") {
            if (!parseNumber(value, 1, 100000, number)) {
                return usageError("bad item count: " + value);
            }
            config.items = static_cast<int>(number);
        } else if (flag == "--picture-bytes") {
            // The upper limit is 64 MiB for each picture.
            if (!parseNumber(value, 0, 64LL << 20, number)) {
                return usageError("bad picture size: " + value);
            }
            config.pictureBytes = static_cast<std::size_t>(number);
        } else if (flag == "--picture-shape") {
            if (!parseShape(value, config.shape)) {
                return usageError("bad picture shape (M,P,D; P at most 3): " + value);
            }
        } else if (flag == "--threads") {
            if (!parseNumber(value, 4, 1024, number)) {
                return usageError("bad thread count (4 to 1024): " + value);
            }
            config.threads = static_cast<int>(number);
        } else if (flag == "--backlog") {
            if (!parseNumber(value, 0, 4096, number)) {
                return usageError("bad backlog (0 to 4096): " + value);
            }
            config.backlog = static_cast<int>(number);
        } else if (flag == "--time-window") {
            // Ten years of 365 days are 315360000 seconds, which still fits the int below.
            if (!parseNumber(value, 0, 10LL * 365 * 86400, number)) {
                return usageError("bad time window: " + value);
            }
            config.timeWindowSeconds = static_cast<int>(number);
        } else if (flag == "--credential") {
            Credential credential;
            // Unlike the other messages, this one does not repeat the value, which keeps the
            // secret off stderr.
            if (!quill::sandbox::parseCredential(value, credential)) {
                return usageError("a credential is KEY:SECRET (plain ASCII, no spaces)");
            }
            // Clearing waits for a pair that parsed, and happens once; clearing on each turn would
            // leave only the last pair.
            if (!ownCredentials) {
                config.credentials.clear();
                ownCredentials = true;
            }
            config.credentials.push_back(credential);
        } else if (flag == "--write-home") {
            home = value;
        } else if (flag == "--picture-base") {
            config.pictureBase = value;
        } else if (flag.rfind("--", 0) == 0) {
            // Fault switches: --latency-ms is latency_ms, and so on.
            std::string name = flag.substr(2);
            // "--picture-fault reset" becomes the pair picture_fault and reset. The name is not
            // checked here; the apply call further down judges it.
            for (char& c : name) {
                c = c == '-' ? '_' : c;
            }
            switches.emplace_back(name, value);
        } else {
            return usageError("unexpected argument: " + flag);
        }
    }

    // Only the main thread takes the stop signals; every server thread inherits this mask.
    sigset_t stopSignals;
    // Has to come before the server is built and started, because a thread gets its mask from its
    // creator at birth. A stop signal that arrives during the start stays pending and is taken by
    // the sigwait at the end.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection that the client has closed raises SIGPIPE, which by default ends the
    // process. Ignored, it leaves the write to fail with an error instead.
    std::signal(SIGPIPE, SIG_IGN);

    SandboxServer server(config);
    // Done before start, so the very first request already meets the chosen faults.
    for (const auto& [name, value] : switches) {
        // apply returns a problem text, empty if there is none. A bad switch thus ends with status
        // 2 before the server is started.
        if (const std::string problem = server.faults().apply(name, value); !problem.empty()) {
            return usageError(problem);
        }
    }
    std::string error;
    if (!server.start(error)) {
        std::fprintf(stderr, "quillmor-sandbox: %s\n", error.c_str());
        return 1;
    }
    if (!home.empty()) {
        // Comes after start so that the files carry the addresses of the servers now running, as
        // with --port 0 the ports are not known from the command line.
        const std::string problem = quill::sandbox::writeProgramHome(
            home, server.addresses(), server.catalogue(), config.credentials);
        if (!problem.empty()) {
            std::fprintf(stderr, "quillmor-sandbox: %s\n", problem.c_str());
            return 1;
        }
    }
    for (const auto& [name, value] : server.addresses()) {
        std::printf("%s=%s\n", name.c_str(), value.c_str());
    }
    if (!home.empty()) {
        std::printf("home=%s\n", home.c_str());
    }
    // Stays the last line, so a program that reads the output has every address once it sees this.
    std::printf("ready\n");
    // Into a pipe stdout is normally fully buffered; without the flush a waiting reader would see
    // nothing while the process sits in sigwait.
    std::fflush(stdout);

    int signal = 0;
    // Takes one of the two blocked signals as a plain return value, with no handler, so stop runs
    // as ordinary code on the main thread. Which signal came makes no difference: both end with
    // status 0.
    sigwait(&stopSignals, &signal);
    server.stop();
    return 0;
}
