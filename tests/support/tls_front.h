#pragma once
// A TLS front for a test or benchmark: Debian's nghttpx (scripts/setup.sh installs it) on a
// free port of 127.0.0.1, forwarding every request over HTTP/1.1 to one backend port (the
// sandbox's main server). It offers HTTP/2 in its handshake, or HTTP/1.1 alone. Its certificate
// is made by openssl when the front starts, for 127.0.0.1, and trusted by nothing but a
// transfer told to (web/trusted_certificates.h). Stopped when the object goes.
//
//     test::TlsFront front(test::unusedPort(), sandboxMainPort);
//     ScopedTrustedCaFile trust(front.certificateFile());
//     front.base();               // "https://127.0.0.1:PORT"
//     front.connections();        // client connections that carried a request, by its log

#include <sys/types.h>

#include <map>
#include <string>

#include "support/temp_folder.h"

namespace quill::test {

enum class FrontProtocols { Http2AndHttp11, Http11Only };

class TlsFront {
  public:
    // Listens on port (unusedPort(), say: a sandbox may have to know it first). Throws
    // std::runtime_error when nghttpx or openssl is missing or the front does not listen
    // within 10 seconds.
    TlsFront(int port, int backendPort, FrontProtocols protocols = FrontProtocols::Http2AndHttp11);
    ~TlsFront();
    TlsFront(const TlsFront&) = delete;
    TlsFront& operator=(const TlsFront&) = delete;

    int port() const { return port_; }
    std::string base() const;  // "https://127.0.0.1:PORT"
    // The PEM file of the front's self-signed certificate.
    std::string certificateFile() const { return folder_.file("cert.pem"); }

    // From the front's access log, so far: the requests by the protocol that carried them
    // ("h2", "http/1.1"), and how many client connections carried them.
    std::map<std::string, int> requestsByProtocol() const;
    int connections() const;
    // Starts the counts again from here.
    void forgetLog();

  private:
    TempFolder folder_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::size_t logStart_ = 0;
};

}  // namespace quill::test
