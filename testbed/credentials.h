#pragma once
// The app key / app secret pairs the sandbox gateway accepts. They live here and nowhere
// else: the vendor document (app2.xml) hands them to the client, and nothing else prints a
// secret.

#include <string>
#include <string_view>
#include <vector>

namespace quill::sandbox {

struct Credential {
    std::string appKey;
    std::string appSecret;
};

// Three pairs, used unless the command line names its own.
std::vector<Credential> defaultCredentials();

// "KEY:SECRET" (the secret may itself hold ":"); false when either half is empty or holds a
// space, a non-ASCII byte or one of " < > &.
bool parseCredential(std::string_view text, Credential& out);

// The vendor's credential list: a root with one <app appkey=".." appsecret=".."/> per pair.
std::string app2Xml(const std::vector<Credential>& credentials);

}  // namespace quill::sandbox
