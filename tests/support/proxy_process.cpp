/*
 * Picks a free loopback port, starts tinyproxy or microsocks on it and returns from the
 * constructor only when the port accepts connections. Whichever proxy runs, its log ends up in
 * proxy.log in the object's own folder, where log and requestsFor read it. The process is stopped
 * and reaped by stop, which the destructor calls too.
 */
#include "support/proxy_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <sstream>
#include <stdexcept>
#include <vector>

#include "support/peer_tool.h"

namespace quill::test {
namespace {

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

int unusedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system choose; getsockname then tells which port it took. The socket is
    // closed before returning so that the proxy can bind the port.
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error("no free port");
    }
    ::close(s);
    return ntohs(address.sin_port);
}

ProxyProcess::ProxyProcess(ProxyKind kind, std::string userName, std::string password)
    : kind_(kind), port_(unusedPort()) {
    std::vector<std::string> arguments;
    if (kind == ProxyKind::Http) {
        std::string config = "Port " + std::to_string(port_) +
                             "\nListen 127.0.0.1\nTimeout 30\nMaxClients 50\n"
                             "LogLevel Connect\nLogFile \"" +
                             folder_.file("proxy.log") + "\"\n";
        if (!userName.empty()) {
            config += "BasicAuth " + userName + " " + password + "\n";
        }
        folder_.write("tinyproxy.conf", config);
        arguments = {"/usr/bin/tinyproxy", "-d", "-c", folder_.file("tinyproxy.conf")};
    } else {
        arguments = {"/usr/bin/microsocks", "-i", "127.0.0.1", "-p", std::to_string(port_)};
        if (!userName.empty()) {
            arguments.insert(arguments.end(), {"-u", userName, "-P", password});
        }
    }
    // tinyproxy writes proxy.log itself through LogFile, so its console output goes to another
    // file. microsocks logs to its console, which therefore becomes proxy.log.
    pid_ = startPeerTool(arguments, folder_.file(kind == ProxyKind::Http ? "stderr" : "proxy.log"));
    if (!waitUntilListening(port_)) {
        // The destructor does not run when a constructor throws, so the process has to be stopped
        // here.
        stop();
        throw std::runtime_error(arguments[0] + " does not listen");
    }
}

ProxyProcess::~ProxyProcess() {
    stop();
}

void ProxyProcess::stop() {
    // Makes a second call harmless, such as the destructor's after an explicit stop. It also keeps
    // -1 away from kill, which would signal every process it may.
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::string ProxyProcess::address() const {
    // With socks5h the proxy resolves host names, not the client.
    return (kind_ == ProxyKind::Http ? "http://127.0.0.1:" : "socks5h://127.0.0.1:") +
           std::to_string(port_);
}

std::string ProxyProcess::log() const {
    return readFile(folder_.file("proxy.log"));
}

int ProxyProcess::requestsFor(std::string_view text) const {
    // tinyproxy: "... Request (file descriptor 6): GET http://HOST:PORT/path HTTP/1.1";
    // microsocks: "client[4] 127.0.0.1: connected to HOST:PORT".
    const std::string_view mark = kind_ == ProxyKind::Http ? "Request (" : "connected to ";
    std::istringstream lines(log());
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        // Both texts must be on the same line: for HTTP, "/router/rest" counts on a "Request ("
        // line but not on other lines that mention it. An empty text counts every marked line.
        if (line.find(mark) != std::string::npos && line.find(text) != std::string::npos) {
            ++count;
        }
    }
    return count;
}

}  // namespace quill::test
