#pragma once
// The scripted server's names in namespace quill, for the tests of the HTTP routines there.

#include <chrono>

#include "support/scripted_http_server.h"

namespace quill {

using test::httpAnswer;
using test::RecordedRequest;
using test::ScriptedHttpServer;
using test::ServerReply;
using test::silence;
using namespace std::chrono_literals;

}  // namespace quill
