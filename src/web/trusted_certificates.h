#pragma once
// The certificates a secure transfer checks the server's against. The program trusts the
// system's store alone; tests and benchmarks that run their own TLS server put the file of its
// throw-away certificate authority in place for a while. Verification itself is never turned
// off, and nothing outside the process (no environment variable) can change this.

#include <string>

namespace quill {

// The certificate authorities' file in force; empty: the system's store.
std::string trustedCaFile();

// Makes every transfer created while it lives trust the authorities in caFile (a PEM file)
// instead of the system's. Tests and benchmarks only.
class ScopedTrustedCaFile {
  public:
    explicit ScopedTrustedCaFile(std::string caFile);
    ~ScopedTrustedCaFile();
    ScopedTrustedCaFile(const ScopedTrustedCaFile&) = delete;
    ScopedTrustedCaFile& operator=(const ScopedTrustedCaFile&) = delete;

  private:
    std::string previous_;
};

}  // namespace quill
