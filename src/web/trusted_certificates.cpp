/*
 * Keeps one process-wide file path behind a mutex. Reading the old path and storing the new one
 * happen under one lock; nested scopes must end in reverse order to restore the first path.
 */
#include "web/trusted_certificates.h"

#include <mutex>
#include <utility>

namespace quill {
namespace {

std::mutex trustLock;
std::string caFileInForce;

std::string exchangeCaFile(std::string caFile) {
    std::lock_guard lock(trustLock);
    return std::exchange(caFileInForce, std::move(caFile));
}

}  // namespace

std::string trustedCaFile() {
    std::lock_guard lock(trustLock);
    return caFileInForce;
}

ScopedTrustedCaFile::ScopedTrustedCaFile(std::string caFile)
    : previous_(exchangeCaFile(std::move(caFile))) {}

ScopedTrustedCaFile::~ScopedTrustedCaFile() {
    exchangeCaFile(std::move(previous_));
}

}  // namespace quill
