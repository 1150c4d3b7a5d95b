/*
 * Starts the sandbox binary as a child process, learns its addresses from what it prints and talks
 * to it over HTTP. The constructor forks, then reads "name=value" lines from a pipe into lines_
 * until "ready"; the address getters look names up there, and the requests to the control page and
 * the vendor server are built from them. stop() ends and reaps the child once, whether called by a
 * test, by the destructor or by a constructor that gives up.
 */
#include "support/sandbox_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

namespace quill::test {
namespace {

using Clock = std::chrono::steady_clock;

// Reads the child's lines until "ready"; false when the pipe closes or the deadline passes.
bool readUntilReady(int fd, std::map<std::string, std::string, std::less<>>& lines,
                    std::string& transcript) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    std::string pending;
    char buffer[4096];
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // Waits in slices of 100 ms so that the deadline is looked at even when the child prints
        // nothing. A time-out and an interrupted call both go round again.
        const int ready = poll(&p, 1, 100);
        if (ready < 0 && errno != EINTR) {
            return false;
        }
        if (ready <= 0) {
            continue;
        }
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        transcript.append(buffer, static_cast<std::size_t>(n));
        std::size_t end;
        // A read can end in the middle of a line; the unfinished part stays in pending until its
        // newline arrives.
        while ((end = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line == "ready") {
                return true;
            }
            // Only the first "=" separates, so "a=b=c" gives the name "a" and the value "b=c".
            const std::size_t eq = line.find('=');
            if (eq != std::string::npos) {
                lines[line.substr(0, eq)] = line.substr(eq + 1);
            }
        }
    }
    return false;
}

// "http://host:port/path" into host, port and the rest.
bool splitAddress(const std::string& address, std::string& host, int& port, std::string& path) {
    static const std::regex form(R"(http://([^/:]+):(\d+)(/.*)?)");
    std::smatch m;
    if (!std::regex_match(address, m, form)) {
        return false;
    }
    host = m[1];
    port = std::stoi(m[2]);
    path = m[3].matched ? std::string(m[3]) : "/";
    return true;
}

}  // namespace

SandboxProcess::SandboxProcess(std::vector<std::string> extraArgs) {
    std::vector<std::string> args = {QUILLMOR_SANDBOX_BIN, "--port", "0"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    // These pointers lead into the strings of args, which must not change before execv. Building
    // them ahead of the fork leaves the child no memory to allocate.
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    int out[2];
    // Both ends close on exec, but the copy dup2 makes as standard output does not carry the flag,
    // so the sandbox keeps just that one.
    if (pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("sandbox: no pipe");
    }
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        close(out[0]);
        close(out[1]);
        throw std::runtime_error("sandbox: fork failed");
    }
    if (pid_ == 0) {
        // The sandbox must not outlive a test binary that dies.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would come; a changed parent id
        // shows that case.
        if (getppid() != parent) {
            _exit(127);
        }
        dup2(out[1], STDOUT_FILENO);
        execv(argv[0], argv.data());
        // Reached when execv fails. _exit skips the exit handlers and stdio buffers copied from
        // the test binary.
        _exit(127);
    }
    // While the parent held a write end, the pipe would not report its end, and a sandbox that
    // died early would cost the full 60 seconds.
    close(out[1]);
    std::string transcript;
    const bool ready = readUntilReady(out[0], lines_, transcript);
    close(out[0]);  // the sandbox prints nothing after "ready"
    if (!ready) {
        // The destructor does not run for a constructor that throws, so the child has to be
        // stopped and reaped here.
        const int status = stop();
        throw std::runtime_error("sandbox did not start (status " + std::to_string(status) +
                                 "), it printed:\n" + transcript);
    }
}

SandboxProcess::~SandboxProcess() {
    const int status = stop();
    // -1 means a test already stopped the sandbox and got the status itself. A sandbox that had to
    // be killed did not exit normally and fails the test as well.
    if (status != -1 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        ADD_FAILURE() << "the sandbox ended with wait status " << status;
    }
}

int SandboxProcess::stop() {
    if (pid_ <= 0) {
        return -1;
    }
    kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    pid_t done = 0;
    while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (done == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    // Forgetting the id makes a second call return -1 instead of signalling a process that has
    // since been given the same number.
    pid_ = -1;
    return status;
}

std::string SandboxProcess::address(std::string_view name) const {
    const auto it = lines_.find(name);
    return it == lines_.end() ? std::string{} : it->second;
}

std::string SandboxProcess::shop(std::string_view name) const {
    return address("shop." + std::string(name));
}

SandboxReply SandboxProcess::get(const std::string& address, int timeoutSeconds) {
    std::string host, path;
    int port = 0;
    if (!splitAddress(address, host, port, path)) {
        return {};
    }
    httplib::Client client(host, port);
    client.set_url_encode(false);
    client.set_connection_timeout(timeoutSeconds);
    client.set_read_timeout(timeoutSeconds);
    const auto result = client.Get(path.c_str());
    if (!result) {
        return {};
    }
    return {result->status, result->body};
}

bool SandboxProcess::setFaults(std::string_view query) const {
    std::string host, path;
    int port = 0;
    if (!splitAddress(address("control"), host, port, path)) {
        return false;
    }
    httplib::Client client(host, port);
    client.set_url_encode(false);
    const auto result = client.Post((path + "?" + std::string(query)).c_str());
    return result && result->status == 200;
}

std::string SandboxProcess::controlValue(std::string_view name) const {
    const SandboxReply reply = get(address("control"));
    if (reply.status != 200) {
        // A counter read as "0" from a page that never came would pass any "nothing was
        // called" check.
        throw std::runtime_error("the sandbox's control page did not answer (status " +
                                 std::to_string(reply.status) + ") when reading " +
                                 std::string(name));
    }
    // With "=" in the key, "calls.1" does not match the line "calls.10=3".
    const std::string key = std::string(name) + "=";
    std::size_t at = 0;
    while (at < reply.body.size()) {
        const std::size_t end = reply.body.find('\n', at);
        const std::string line = reply.body.substr(at, end - at);
        if (line.rfind(key, 0) == 0) {
            return line.substr(key.size());
        }
        if (end == std::string::npos) {
            break;
        }
        at = end + 1;
    }
    // A counter missing from the page has not been counted yet and reads "0"; other missing names
    // give an empty string.
    return name.rfind("calls.", 0) == 0 || name.rfind("answers.", 0) == 0 ? "0" : "";
}

std::vector<SandboxCredential> SandboxProcess::credentials() const {
    const SandboxReply reply = get(vendorBase() + "/app2.xml");
    static const std::regex app(R"re(appkey="([^"]*)"\s+appsecret="([^"]*)")re");
    std::vector<SandboxCredential> pairs;
    // The iterators point into reply.body and at the static regex, so both must outlive the loop.
    // A request that got no answer has an empty body and yields no pairs.
    for (auto it = std::sregex_iterator(reply.body.begin(), reply.body.end(), app);
         it != std::sregex_iterator(); ++it) {
        pairs.push_back({(*it)[1], (*it)[2]});
    }
    return pairs;
}

}  // namespace quill::test
