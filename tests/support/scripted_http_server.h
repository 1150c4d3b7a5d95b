#pragma once
// A raw-socket HTTP server on 127.0.0.1 for tests: it records every request byte for byte and
// answers each with whatever the test scripts, down to dropped and silent connections.
//
//     ScriptedHttpServer server(httpAnswer(200, "hello"));
//     httpFetch(server.address("/x"));
//     EXPECT_EQ(server.lastRequest().requestLine, "GET /x HTTP/1.1");
//
// Each connection carries one request and runs on a thread of its own, so several clients
// can be served at once and a held connection blocks no one.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quill::test {

// One request as it arrived.
struct RecordedRequest {
    std::string raw;                       // every byte read for it, body included
    std::string requestLine;               // "GET /x HTTP/1.1"
    std::vector<std::string> headerLines;  // in arrival order, without CR LF
    std::string body;                      // as many bytes as Content-Length announced
    bool complete = false;                 // false: the client left before the request ended

    // The request target: the request line's second word ("/x" above).
    std::string target() const;
    // The value of the first header of that name (ASCII case ignored), without the spaces
    // after the colon; nothing when the request has no such header.
    std::optional<std::string> header(std::string_view name) const;
};

// What the server does with one request: write the pieces in turn, pausing before each
// one, then end the connection as asked.
struct ServerReply {
    enum class Ending {
        Close,  // an orderly close: the client reads everything, then the end
        Reset,  // an abortive close (RST)
        Hold,   // keep the connection open until the client leaves
    };
    std::vector<std::string> pieces;
    std::chrono::milliseconds pause{0};
    Ending ending = Ending::Close;
};

// "HTTP/1.1 <status> <reason>", the given header lines, Content-Length, "Connection: close",
// then the body, in one piece.
ServerReply httpAnswer(int status, std::string_view body, std::vector<std::string> headers = {});
// Reads the request and never answers.
ServerReply silence();

class ScriptedHttpServer {
  public:
    using Script = std::function<ServerReply(const RecordedRequest&)>;

    // Answers every request through script (by default "200 OK" with an empty body).
    explicit ScriptedHttpServer(Script script = {});
    // Gives every request the same reply.
    explicit ScriptedHttpServer(ServerReply reply);
    // Closes every connection, held ones included, and waits for their threads.
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by path.
    std::string address(std::string_view path = "") const;

    // Every request so far, in the order they ended (a request the client abandoned ends
    // when its connection closes).
    std::vector<RecordedRequest> requests() const;
    // The last of them; an empty record when there is none.
    RecordedRequest lastRequest() const;
    // Waits until at least count requests have ended; false when limit passes first.
    bool waitForRequests(std::size_t count,
                         std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

  private:
    void acceptLoop();
    void serve(int socket);
    bool pauseFor(std::chrono::milliseconds pause);
    void record(RecordedRequest request);

    Script script_;
    int listener_ = -1;
    int port_ = 0;
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::vector<RecordedRequest> requests_;
    std::set<int> openSockets_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

}  // namespace quill::test
