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
    ProxyCredentials split;
    if (choice.mode == ProxyMode::Manual) {
        split = splitProxyCredentials(choice.address);
        // The page's own boxes win over credentials written into the address.
        if (!choice.userName.empty() || !choice.password.empty()) {
            split.userName = choice.userName;
            split.password = choice.password;
        }
    } else if (choice.mode == ProxyMode::System) {
        const AddressParts parts = splitAddress(address);
        split = splitProxyCredentials(systemProxyFor(parts.secure ? "https" : "http", parts.host));
    }
    ProxyRoute route;
    if (split.address.empty()) {
        return route;
    }
    route.shown = shownProxy(split.address, split.userName, split.password);
    route.address = std::move(split.address);
    route.userName = std::move(split.userName);
    route.password = std::move(split.password);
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
