#pragma once
// A running quillmor-sandbox for a test: the built binary started on free ports, its printed
// addresses at hand, stopped (SIGTERM, then waited for) when the object goes. A sandbox that
// exits with a non-zero status at that point (a sanitizer report, for one) fails the test.
//
//     quill::test::SandboxProcess sandbox;                       // or {"--items", "16"}
//     sandbox.gateway();            // "http://127.0.0.1:PORT/router/rest?"
//     sandbox.shop("putong");       // "http://127.0.0.1:PORT2/"
//     sandbox.setFaults("latency_ms=50&refuse_key=21380001");

#include <sys/types.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quill::test {

struct SandboxCredential {
    std::string appKey;
    std::string appSecret;
};

struct SandboxReply {
    int status = 0;  // 0 when nothing came back
    std::string body;
};

class SandboxProcess {
  public:
    // Starts the sandbox with --port 0 and these further arguments and waits (up to 60 s) for
    // its "ready" line. Throws std::runtime_error when it cannot start.
    explicit SandboxProcess(std::vector<std::string> extraArgs = {});
    ~SandboxProcess();
    SandboxProcess(const SandboxProcess&) = delete;
    SandboxProcess& operator=(const SandboxProcess&) = delete;

    // A printed address by name: gateway, vendor_base, item_host, mall_item_host, base,
    // control, shop.putong, shop.wangpu, shop.dianpujie, shop.empty, home. Empty when absent.
    std::string address(std::string_view name) const;
    const std::map<std::string, std::string, std::less<>>& addresses() const { return lines_; }

    std::string gateway() const { return address("gateway"); }
    std::string vendorBase() const { return address("vendor_base"); }
    std::string itemHost() const { return address("item_host"); }           // "127.0.0.1:PORT"
    std::string mallItemHost() const { return address("mall_item_host"); }  // "127.0.0.1:PORT"
    std::string base() const { return address("base"); }  // "http://127.0.0.1:PORT/"
    // "putong" ("普通"), "wangpu" ("旺铺"), "dianpujie" ("店铺街"), "empty", or "big" ("旺铺",
    // 100 pages of 40).
    std::string shop(std::string_view name) const;

    // A GET of an absolute "http://127.0.0.1:PORT/..." address, sent as written (no escaping
    // added). Status 0 when no whole answer came within the time-out.
    static SandboxReply get(const std::string& address, int timeoutSeconds = 10);

    // POST /control?query; true when the sandbox took every switch. "reset=1" turns every
    // switch off and the counters to 0.
    bool setFaults(std::string_view query) const;
    // One line of GET /control: a switch ("latency_ms") or a counter ("calls.total",
    // "calls.KEY", "answers.item", "answers.error.25"). "0" for a counter never counted.
    // Throws std::runtime_error when the control page does not answer.
    std::string controlValue(std::string_view name) const;

    // The pairs the gateway accepts, read from the vendor's app2.xml.
    std::vector<SandboxCredential> credentials() const;

    // Stops the sandbox now and returns its exit status (as waitpid reports it); -1 when it
    // had already been stopped.
    int stop();

  private:
    pid_t pid_ = -1;
    std::map<std::string, std::string, std::less<>> lines_;
};

}  // namespace quill::test
