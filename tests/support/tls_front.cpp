#include "support/tls_front.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <chrono>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/proxy_process.h"

extern char** environ;

namespace quill::test {
namespace {

pid_t spawn(std::vector<std::string> arguments, const std::string& output) {
    if (::access(arguments[0].c_str(), X_OK) != 0) {
        throw std::runtime_error(arguments[0] + " is missing: run scripts/setup.sh");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + arguments[0]);
    }
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

bool listening(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected =
        ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return connected;
}

}  // namespace

TlsFront::TlsFront(int port, int backendPort, FrontProtocols protocols) : port_(port) {
    // A key made for this front alone, valid for a day, for the address the tests use.
    const pid_t maker = spawn({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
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
    pid_ = spawn(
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!listening(port_)) {
        if (std::chrono::steady_clock::now() > deadline) {
            const std::string errors = readFile(folder_.file("error.log"));
            ::kill(pid_, SIGTERM);
            waitFor(pid_);
            throw std::runtime_error("nghttpx does not listen: " + errors);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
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
