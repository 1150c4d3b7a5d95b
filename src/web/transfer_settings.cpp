#include "web/transfer_settings.h"

#include <mutex>

#include "web/address_parts.h"
#include "web/system_proxy.h"

namespace quill {
namespace {

std::mutex settingsLock;
TransferSettings settingsInForce;

}  // namespace

TransferSettings transferSettings() {
    std::lock_guard lock(settingsLock);
    return settingsInForce;
}

void setProxyChoice(const ProxyChoice& proxy) {
    std::lock_guard lock(settingsLock);
    if (settingsInForce.proxy != proxy) {
        settingsInForce.proxy = proxy;
        ++settingsInForce.generation;
    }
}

WebLimits webLimits() {
    std::lock_guard lock(settingsLock);
    return settingsInForce.limits;
}

ScopedWebLimits::ScopedWebLimits(const WebLimits& limits) : previous_(webLimits()) {
    std::lock_guard lock(settingsLock);
    settingsInForce.limits = limits;
}

ScopedWebLimits::~ScopedWebLimits() {
    std::lock_guard lock(settingsLock);
    settingsInForce.limits = previous_;
}

ProxyRoute proxyRoute(const TransferSettings& settings, std::string_view address) {
    const ProxyChoice& choice = settings.proxy;
    ProxyRoute route;
    if (choice.mode == ProxyMode::Manual) {
        route.address = choice.address;
        route.userName = choice.userName;
        route.password = choice.password;
        route.shown = shownProxy(choice.address, choice.userName, choice.password);
    } else if (choice.mode == ProxyMode::System) {
        const AddressParts parts = splitAddress(address);
        route.address = systemProxyFor(parts.secure ? "https" : "http", parts.host);
        route.shown = withoutPassword(route.address);
    }
    return route;
}

ScopedProxyChoice::ScopedProxyChoice(const ProxyChoice& proxy)
    : previous_(transferSettings().proxy) {
    setProxyChoice(proxy);
}

ScopedProxyChoice::~ScopedProxyChoice() {
    setProxyChoice(previous_);
}

}  // namespace quill
