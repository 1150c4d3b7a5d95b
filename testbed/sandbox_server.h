#pragma once
// quillmor-sandbox's servers, all on 127.0.0.1 and all sharing one thread pool:
//
//   main      the gateway (/router/rest), the vendor (/vrenqo_api/app2.xml, /news.html,
//             /vrenqohelp.html), item pages (/item.htm?id=N), pictures (/taobao/..., /img/...)
//             and the control path (/control, /control/catalogue)
//   mall      the mall's item pages (/item.htm?id=N)
//   shops     one server per shop, its identity being its host:port: / , /search.htm,
//             /category-KEY.htm
//
// With a fixed main port P the mall takes P+1 and the shops P+2 onwards; with port 0 every
// server takes a free port.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalogue.h"

#include "credentials.h"
#include "fault_switches.h"

namespace quill::sandbox {

struct SandboxConfig {
    int port = 0;
    std::uint64_t seed = 1;
    int items = 40;
    PictureShape shape;            // every item alike when set
    std::size_t pictureBytes = 0;  // 0: smallest pictures; else padded to about this size
    int threads = 64;              // shared by every server
    int backlog = 256;             // each server's queue of connections not yet accepted
    int timeWindowSeconds = 600;   // allowed distance of a time stamp from the local clock
    std::vector<Credential> credentials = defaultCredentials();
    bool verbose = false;  // one line per request on stderr
    // Scheme, host and port the catalogue's picture addresses start with (a TLS front of the
    // main server, say); empty: the main server's own "http://127.0.0.1:PORT".
    std::string pictureBase;
};

class SandboxServer {
  public:
    explicit SandboxServer(SandboxConfig config);
    ~SandboxServer();
    SandboxServer(const SandboxServer&) = delete;
    SandboxServer& operator=(const SandboxServer&) = delete;

    FaultSwitches& faults();

    // Binds every server, builds the catalogue and starts serving. On failure returns false
    // with a reason in error.
    bool start(std::string& error);

    // The addresses served, in print order: name and value (see the program's --help).
    const std::vector<std::pair<std::string, std::string>>& addresses() const;

    const Catalogue& catalogue() const;
    const SandboxConfig& config() const;

    // Stops every server and waits for their requests, stalled ones included.
    void stop();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace quill::sandbox
