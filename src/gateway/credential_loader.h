#pragma once
// Where the credential list comes from at start-up: the vendor server when one is set,
// else options/app2.xml in the program's folder.

#include <string>

#include "gateway/credential_pool.h"
#include "settings/endpoints.h"

namespace quill {

struct CredentialLoad {
    std::vector<AppCredential> entries;  // empty: the program cannot start
    int incomplete = 0;                  // entries left out for a blank key or secret
    std::string source;                  // the address or file read (GBK), for messages
};

CredentialLoad loadCredentials(const Endpoints& endpoints, const std::string& programFolder);

}  // namespace quill
