#include "support/tls_front.h"

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "support/peer_tool.h"
#include "support/proxy_process.h"

namespace quill::test {
namespace {

int waitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

}  // namespace

TlsFront::TlsFront(int port, int backendPort, FrontProtocols protocols) : port_(port) {
    // A key made for this front alone, valid for a day, for the address the tests use.
    const pid_t maker =
        startPeerTool({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                       "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1", "-subj",
                       "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                       folder_.file("key.pem"), "-out", certificateFile()},
                      folder_.file("openssl.log"));
    if (const int status = waitFor(maker); !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("openssl made no certificate: " +
                                 readFile(folder_.file("openssl.log")));
    }
    const std::string front = "127.0.0.1," + std::to_string(port_);
    const std::string back = "127.0.0.1," + std::to_string(backendPort);
    pid_ = startPeerTool(
        {"/usr/sbin/nghttpx", "--conf=/dev/null", "--frontend=" + front, "--backend=" + back,
         "--workers=1", "--no-ocsp",
         // Below the sandbox's 2 s, so that the front never sends a request on a kept
         // connection the sandbox is closing.
         "--backend-keep-alive-timeout=1s",
         protocols == FrontProtocols::Http11Only ? "--npn-list=http/1.1" : "--npn-list=h2,http/1.1",
         "--accesslog-file=" + folder_.file("access.log"),
         "--accesslog-format=$remote_port $alpn $status $path",
         "--errorlog-file=" + folder_.file("error.log"), folder_.file("key.pem"),
         certificateFile()},
        folder_.file("stderr"));
    if (!waitUntilListening(port_)) {
        const std::string errors = readFile(folder_.file("error.log"));
        ::kill(pid_, SIGTERM);
        waitFor(pid_);
        throw std::runtime_error("nghttpx does not listen: " + errors);
    }
}

TlsFront::~TlsFront() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        waitFor(pid_);
        pid_ = -1;
    }
}

std::string TlsFront::base() const {
    return "https://127.0.0.1:" + std::to_string(port_);
}

namespace {

struct LogLine {
    std::string port;
    std::string protocol;
};

std::vector<LogLine> logLines(const std::string& text) {
    std::vector<LogLine> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        LogLine entry;
        if (fields >> entry.port >> entry.protocol) {
            lines.push_back(entry);
        }
    }
    return lines;
}

}  // namespace

std::map<std::string, int> TlsFront::requestsByProtocol() const {
    std::map<std::string, int> counts;
    for (const LogLine& line : logLines(readFile(folder_.file("access.log")).substr(logStart_))) {
        ++counts[line.protocol];
    }
    return counts;
}

int TlsFront::connections() const {
    std::set<std::string> ports;
    for (const LogLine& line : logLines(readFile(folder_.file("access.log")).substr(logStart_))) {
        ports.insert(line.port);
    }
    return static_cast<int>(ports.size());
}

void TlsFront::forgetLog() {
    logStart_ = readFile(folder_.file("access.log")).size();
}

}  // namespace quill::test
