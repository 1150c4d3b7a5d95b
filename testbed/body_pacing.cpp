/*
 * Turns a finished response body into one that httplib pulls piece by piece, calling paceSlice
 * after each piece written. Both functions move the body into shared storage and put a content
 * provider in its place, so they must run after the body and its Content-Type are set.
 */
#include "body_pacing.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

namespace quill::sandbox {
namespace {

// A paced body goes out in slices this far apart.
constexpr std::chrono::milliseconds kSlice{50};

}  // namespace

void paceBody(httplib::Response& res, int kibPerSecond, const FaultSwitches& faults) {
    if (res.body.empty()) {
        return;
    }
    // At 100 KiB/s a slice is 100 * 1024 * 50 / 1000 = 5120 bytes. The floor of 1 keeps the body
    // moving at a rate of 0.
    const std::size_t sliceBytes = std::max<std::size_t>(
        1, static_cast<std::size_t>(kibPerSecond) * 1024 * kSlice.count() / 1000);
    // The provider runs after this function has returned, so it shares ownership of the bytes;
    // faults is held by reference and must outlive the sending.
    auto body = std::make_shared<std::string>(std::move(res.body));
    res.body.clear();
    const std::string type = res.get_header_value("Content-Type");
    // set_content_provider adds the type itself; without the erase the header would appear twice.
    res.headers.erase("Content-Type");
    res.set_content_provider(body->size(), type,
                             [body, sliceBytes, &faults](std::size_t offset, std::size_t length,
                                                         httplib::DataSink& sink) {
                                 const std::size_t count = std::min(length, sliceBytes);
                                 if (!sink.write(body->data() + offset, count)) {
                                     return false;
                                 }
                                 faults.paceSlice(kSlice);
                                 return true;
                             });
}

void dripBody(httplib::Response& res, const FaultSwitches& faults) {
    auto body = std::make_shared<std::string>(std::move(res.body));
    res.body.clear();
    const std::string type = res.get_header_value("Content-Type");
    res.headers.erase("Content-Type");
    res.set_content_provider(
        body->size(), type,
        [body, &faults](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            if (!sink.write(body->data() + offset, 1)) {
                return false;
            }
            faults.paceSlice(std::chrono::milliseconds(500));
            return true;
        });
}

}  // namespace quill::sandbox
