/*
 * Keeps a list of settings holders and reads the proxy and limits from the newest one, or from a
 * default holder when the list is empty. Each holder guards its settings with its own mutex and
 * gives out copies, so a reader keeps one consistent set while another thread changes them. The
 * scoped classes swap a value in the holder in force and put the old one back when they end.
 */
#include "web/transfer_settings.h"

#include <algorithm>
#include <atomic>

#include "web/address_parts.h"
#include "web/system_proxy.h"

namespace quill {
namespace {

// Generations are numbered across holders: a connection kept under one holder's settings is
// never taken for another's.
std::atomic<std::uint64_t> lastGeneration{0};

std::mutex handedLock;
std::vector<TransferSettingsHolder*> handed;  // in the order handed over

TransferSettingsHolder& defaults() {
    static TransferSettingsHolder holder;
    return holder;
}

// The lock covers only the lookup, so a holder must outlive every use of the reference returned
// here.
TransferSettingsHolder& inForce() {
    std::lock_guard lock(handedLock);
    return handed.empty() ? defaults() : *handed.back();
}

}  // namespace

TransferSettingsHolder::TransferSettingsHolder() {
    settings_.generation = ++lastGeneration;
}

TransferSettings TransferSettingsHolder::get() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

void TransferSettingsHolder::setProxy(const ProxyChoice& proxy) {
    std::lock_guard lock(mutex_);
    // Setting an equal proxy keeps the generation, so connections already kept stay usable.
    if (settings_.proxy != proxy) {
        settings_.proxy = proxy;
        settings_.generation = ++lastGeneration;
    }
}

void TransferSettingsHolder::setLimits(const WebLimits& limits) {
    std::lock_guard lock(mutex_);
    settings_.limits = limits;
}

TransferSettings transferSettings() {
    return inForce().get();
}

void handOverTransferSettings(TransferSettingsHolder& holder) {
    std::lock_guard lock(handedLock);
    handed.push_back(&holder);
}

// The others keep their order: with A, B and C handed over, taking back C leaves B in force, then
// taking back B leaves A.
void takeBackTransferSettings(TransferSettingsHolder& holder) {
    std::lock_guard lock(handedLock);
    std::erase(handed, &holder);
}

WebLimits webLimits() {
    return transferSettings().limits;
}

// holder_ is declared before previous_, so it is bound by the time previous_ is read through it.
ScopedWebLimits::ScopedWebLimits(const WebLimits& limits)
    : holder_(inForce()), previous_(holder_.get().limits) {
    holder_.setLimits(limits);
}

ScopedWebLimits::~ScopedWebLimits() {
    holder_.setLimits(previous_);
}

ProxyRoute proxyRoute(const TransferSettings& settings, std::string_view address) {
    const ProxyChoice& choice = settings.proxy;
    ProxyCredentials split;
    if (choice.mode == ProxyMode::Manual) {
        split = splitProxyCredentials(choice.address);
        // The page's own boxes win over credentials written into the address.
        if (!choice.userName.empty() || !choice.password.empty()) {
            // Both are replaced together: a user name alone in the boxes also drops a password
            // written into the address.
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
    // Built before the moves below, which take the strings out of split.
    route.shown = shownProxy(split.address, split.userName, split.password);
    route.address = std::move(split.address);
    route.userName = std::move(split.userName);
    route.password = std::move(split.password);
    return route;
}

ScopedProxyChoice::ScopedProxyChoice(const ProxyChoice& proxy)
    : holder_(inForce()), previous_(holder_.get().proxy) {
    holder_.setProxy(proxy);
}

ScopedProxyChoice::~ScopedProxyChoice() {
    holder_.setProxy(previous_);
}

}  // namespace quill
