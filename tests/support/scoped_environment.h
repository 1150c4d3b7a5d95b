#pragma once
// The proxy variables of the process's environment set for one case and put back when it
// goes; a program started meanwhile inherits them.

#include <cstdlib>
#include <map>
#include <string>

namespace quill::test {

// The environment of one case, put back when it goes.
class ScopedEnvironment {
  public:
    explicit ScopedEnvironment(std::map<std::string, std::string> values) {
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                 "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
            if (const char* value = std::getenv(name)) {
                saved_[name] = value;
            }
            ::unsetenv(name);
        }
        for (const auto& [name, value] : values) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~ScopedEnvironment() {
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                 "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
            ::unsetenv(name);
        }
        for (const auto& [name, value] : saved_) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
    }

  private:
    std::map<std::string, std::string> saved_;
};

}  // namespace quill::test
