#pragma once
// Where the credential list comes from at start-up: the vendor server when one is set,
// else options/app2.xml in the program's folder.

#include <optional>
#include <stop_token>
#include <string>

#include "gateway/credential_pool.h"
#include "settings/endpoints.h"
#include "web/transfer_outcome.h"

namespace quill {

struct CredentialLoad {
    std::vector<AppCredential> entries;  // empty: the program cannot start
    int incomplete = 0;                  // entries left out for a blank key or secret
    std::string source;                  // the address or file read (GBK), for messages
    bool nothingRead = false;  // the server did not answer in time (or at all), or no file
    // The server's transfer: how it ended, and the proxy it went through.
    std::optional<TransferOutcome> transfer{};
};

// The vendor server's answer must come whole within webLimits().scriptedWholeTimeout; a stop
// request ends the reading at once (nothing read).
CredentialLoad loadCredentials(const Endpoints& endpoints, const std::string& programFolder,
                               std::stop_token stop = {});

}  // namespace quill
