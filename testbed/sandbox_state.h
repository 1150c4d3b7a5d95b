#pragma once
// What a running sandbox holds: its servers, catalogue and gateway, and the handlers that answer
// each server's requests (sandbox_routes.cpp). Private to the sandbox server's files.

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <httplib.h>

#include "catalogue.h"
#include "fault_switches.h"
#include "gateway_service.h"
#include "listening_server.h"
#include "sandbox_server.h"

namespace quill::sandbox {

inline constexpr const char* kTextType = "text/plain; charset=utf-8";

void reply(httplib::Response& res, int status, const std::string& body, const char* type);

struct SandboxServer::State {
    SandboxConfig config;
    FaultSwitches faults;
    std::unique_ptr<httplib::ThreadPool> pool;
    std::vector<std::unique_ptr<ListeningServer>> servers;  // main, mall, then the shops
    std::vector<std::thread> listeners;
    std::unique_ptr<Catalogue> catalogue;
    std::unique_ptr<GatewayService> gateway;
    std::vector<std::pair<std::string, std::string>> addresses;
    std::map<std::string, std::string> shopAddresses;
    std::string mainHost;
    bool serving = false;

    ListeningServer& mainServer() { return *servers[0]; }

    void handleMain(const httplib::Request& req, httplib::Response& res);
    void handleMall(const httplib::Request& req, httplib::Response& res);
    void handleShop(const Shop& shop, const httplib::Request& req, httplib::Response& res);
    void handlePicture(const std::string& path, httplib::Response& res);
    // Answers in place of a search page when a walk fault hits it; false: the page is due.
    bool walkPageFaulted(WalkPageFault fault, httplib::Response& res);
    void handleControl(const httplib::Request& req, httplib::Response& res);
    std::string indexText() const;
};

}  // namespace quill::sandbox
