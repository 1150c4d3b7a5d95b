/*
 * A small HTTP server on the loopback address that records what clients send and answers as a
 * script says. One thread accepts connections and gives each its own thread, which reads a single
 * request, records it, asks the script for a reply, sends the pieces and closes the socket. lock_
 * guards the requests, the open sockets and the stop flag, and changed_ announces both new
 * requests and the stop. The destructor relies on this: it sets the flag, shuts the sockets to
 * wake blocked threads, then joins the acceptor before the connections.
 */
#include "support/scripted_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace quill::test {
namespace {

// Folds ASCII letters only, whatever the locale; header names are compared this way because HTTP
// ignores their case.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string reasonFor(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

bool sendAll(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a client that has left into an error; SIGPIPE would by
        // default end the whole test process. send may also take just part of the bytes, so the
        // loop goes on with the rest.
        const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Fills in request line, header lines and the announced body length from the head.
std::size_t parseHead(RecordedRequest& request, std::string_view head) {
    std::size_t bodyLength = 0;
    std::size_t start = 0;
    bool first = true;
    while (start < head.size()) {
        std::size_t end = head.find("\r\n", start);
        if (end == std::string_view::npos) {
            // The head comes without its closing blank line, so its last line has no line end.
            // start then moves past the size and the loop stops.
            end = head.size();
        }
        const std::string line(head.substr(start, end - start));
        start = end + 2;
        if (first) {
            request.requestLine = line;
            first = false;
            continue;
        }
        request.headerLines.push_back(line);
    }
    if (const auto length = request.header("Content-Length")) {
        bodyLength = std::strtoull(length->c_str(), nullptr, 10);
    }
    return bodyLength;
}

}  // namespace

std::string RecordedRequest::target() const {
    const std::size_t start = requestLine.find(' ');
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t end = requestLine.find(' ', start + 1);
    // In "GET /a?b HTTP/1.1" the spaces are at 3 and 8, so 4 characters from index 4 give "/a?b".
    // Without a second space the rest of the line is taken.
    return requestLine.substr(start + 1, end == std::string::npos ? end : end - start - 1);
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    const std::string wanted = lower(name);
    for (const std::string& line : headerLines) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || lower(line.substr(0, colon)) != wanted) {
            continue;
        }
        std::size_t valueStart = colon + 1;
        while (valueStart < line.size() && line[valueStart] == ' ') {
            ++valueStart;
        }
        // The first header line of that name wins; later ones can be found in headerLines.
        return line.substr(valueStart);
    }
    return std::nullopt;
}

ServerReply httpAnswer(int status, std::string_view body, std::vector<std::string> headers) {
    std::string bytes = "HTTP/1.1 " + std::to_string(status) + " " + reasonFor(status) + "\r\n";
    for (const std::string& line : headers) {
        bytes += line + "\r\n";
    }
    // Added after the caller's lines whatever they hold, so a Content-Length among the given
    // headers would be sent as well as this one.
    bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    bytes += "Connection: close\r\n\r\n";
    bytes += body;
    ServerReply reply;
    reply.pieces.push_back(std::move(bytes));
    return reply;
}

ServerReply silence() {
    ServerReply reply;
    reply.ending = ServerReply::Ending::Hold;
    return reply;
}

ScriptedHttpServer::ScriptedHttpServer(ServerReply reply)
    : ScriptedHttpServer([reply](const RecordedRequest&) { return reply; }) {}

ScriptedHttpServer::ScriptedHttpServer(Script script) : script_(std::move(script)) {
    // Calling an empty std::function throws, and here that would happen on a connection's thread,
    // so a default answer takes its place.
    if (!script_) {
        script_ = [](const RecordedRequest&) { return httpAnswer(200, ""); };
    }
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        throw std::runtime_error("ScriptedHttpServer: no socket");
    }
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    where.sin_port = 0;
    socklen_t size = sizeof(where);
    // Port 0 lets the system choose a free port; getsockname then writes the chosen one back into
    // `where`.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&where), size) != 0 ||
        ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&where), &size) != 0) {
        ::close(listener_);
        throw std::runtime_error("ScriptedHttpServer: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(where.sin_port);
    // Started last, as the loop uses listener_ and script_. The throws above happen before any
    // thread exists that would need joining.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

ScriptedHttpServer::~ScriptedHttpServer() {
    {
        // acceptLoop tests stopping_ under the same lock, so a new connection is either in
        // openSockets_ already and gets shut down here, or is closed by the acceptor itself.
        std::lock_guard guard(lock_);
        stopping_ = true;
        for (int socket : openSockets_) {
            ::shutdown(socket, SHUT_RDWR);
        }
    }
    changed_.notify_all();
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    ::close(listener_);
    // No new connection thread starts once the acceptor has ended.
    for (std::thread& connection : connections_) {
        // Joined without holding lock_, because serve needs that lock to take its socket out of
        // openSockets_ before it ends.
        connection.join();
    }
}

std::string ScriptedHttpServer::address(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<RecordedRequest> ScriptedHttpServer::requests() const {
    std::lock_guard guard(lock_);
    return requests_;
}

RecordedRequest ScriptedHttpServer::lastRequest() const {
    std::lock_guard guard(lock_);
    return requests_.empty() ? RecordedRequest{} : requests_.back();
}

bool ScriptedHttpServer::waitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, limit, [&] { return requests_.size() >= count; });
}

void ScriptedHttpServer::acceptLoop() {
    for (;;) {
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        std::lock_guard guard(lock_);
        if (stopping_) {
            if (socket >= 0) {
                ::close(socket);
            }
            return;
        }
        if (socket < 0) {
            // A signal, or a client that gave up before being accepted, does not stop the server
            // from accepting others.
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return;
        }
        openSockets_.insert(socket);
        connections_.emplace_back([this, socket] { serve(socket); });
    }
}

void ScriptedHttpServer::record(RecordedRequest request) {
    {
        std::lock_guard guard(lock_);
        requests_.push_back(std::move(request));
    }
    changed_.notify_all();
}

bool ScriptedHttpServer::pauseFor(std::chrono::milliseconds pause) {
    std::unique_lock guard(lock_);
    // The predicate looks at stopping_ alone, so the notification for a recorded request does not
    // cut a pause short. False means the server is stopping.
    return !changed_.wait_for(guard, pause, [this] { return stopping_; });
}

void ScriptedHttpServer::serve(int socket) {
    RecordedRequest request;
    std::size_t headEnd = std::string::npos;
    std::size_t bodyLength = 0;
    char buffer[16384];
    for (;;) {
        // The 4 is the blank line's "\r\n\r\n": with headEnd at 60 and a Content-Length of 5, the
        // request is whole at 69 bytes.
        if (headEnd != std::string::npos && request.raw.size() >= headEnd + 4 + bodyLength) {
            request.complete = true;
            break;
        }
        const ssize_t got = ::recv(socket, buffer, sizeof(buffer), 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        request.raw.append(buffer, static_cast<std::size_t>(got));
        if (headEnd == std::string::npos) {
            // Searched from the beginning after each read, since the end mark may be split between
            // two of them.
            headEnd = request.raw.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                bodyLength = parseHead(request, std::string_view(request.raw).substr(0, headEnd));
            }
        }
    }
    if (request.complete) {
        request.body = request.raw.substr(headEnd + 4, bodyLength);
    }
    const bool complete = request.complete;
    RecordedRequest copy = request;
    // A connection that sent nothing leaves no record; one that broke off midway is recorded with
    // complete still false. Recording comes before the reply, so waitForRequests can return while
    // the answer is still being sent.
    if (!request.raw.empty()) {
        record(std::move(request));
    }

    ServerReply reply;
    if (complete) {
        // Runs on the connection's thread with no lock held: a script may call requests(), but
        // with several clients it can run more than once at the same time and must guard its own
        // state.
        reply = script_(copy);
        for (const std::string& piece : reply.pieces) {
            // The pause comes before each piece, the first included.
            if (!pauseFor(reply.pause) || !sendAll(socket, piece)) {
                break;
            }
        }
        if (reply.ending == ServerReply::Ending::Hold) {
            // Until the client leaves or the server stops.
            while (::recv(socket, buffer, sizeof(buffer), 0) > 0) {
            }
        }
    }
    if (reply.ending == ServerReply::Ending::Reset) {
        // Lingering for zero seconds makes close drop unsent data and reset the connection instead
        // of ending it in order.
        linger abortive{1, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &abortive, sizeof(abortive));
    }
    {
        std::lock_guard guard(lock_);
        // Taken out before the close: once closed, the number can be given to another socket,
        // which the destructor would then shut down.
        openSockets_.erase(socket);
    }
    ::close(socket);
}

}  // namespace quill::test
