#pragma once
// Starting a peer tool the tests talk to (a proxy, a TLS front) and waiting for it to listen.

#include <sys/types.h>

#include <string>
#include <vector>

namespace quill::test {

// Starts the tool with its output and errors appended to `output`, its input empty. Throws
// when the tool is not installed or cannot be started.
pid_t startPeerTool(std::vector<std::string> arguments, const std::string& output);

// Whether something accepts connections on 127.0.0.1:port.
bool listeningOn(int port);

// Waits until something listens on 127.0.0.1:port, for at most ten seconds; false when
// nothing did.
bool waitUntilListening(int port);

}  // namespace quill::test
