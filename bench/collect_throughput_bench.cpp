// A collection run against the sandbox marketplace, measured two ways in one run:
//  1. with a fixed latency added to every answer, against the ideal of five workers that each
//     only wait for their own requests one after another (requests × latency ÷ 5);
//  2. with no latency, against five threads making the same requests with plain libcurl.
//
// Usage: collect_throughput_bench [items, default 300] [latency ms, default 20]

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/activity_log.h"
#include "common/item_list.h"
#include "engine/collection_run.h"
#include "gateway/credential_loader.h"
#include "gateway/item_get.h"
#include "support/sandbox_process.h"
#include "support/temp_folder.h"
#include "web/http_fetch.h"
#include "web/regex_matcher.h"
#include "web/xml_document.h"

namespace {

using Clock = std::chrono::steady_clock;
using quill::test::SandboxProcess;

class Waiter : public quill::RunListener {
  public:
    void buttonsChanged(const quill::RunButtons&) override {}
    void pauseCaptionChanged(bool) override {}
    void itemDone(int, int) override {}
    void runFinished(const quill::RunCounts& counts) override { counts_ = counts; }
    void csvWritten(const std::string&, bool) override {
        std::lock_guard lock(mutex_);
        done_ = true;
        changed_.notify_all();
    }
    void showMessage(const quill::UserMessage&) override {}
    void wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return done_; });
    }
    quill::RunCounts counts_;

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
};

long requestsSoFar(const SandboxProcess& sandbox) {
    return std::atol(sandbox.controlValue("requests.total").c_str());
}

struct RunResult {
    double seconds = 0;
    long requests = 0;
    int success = 0;
};

RunResult collect(SandboxProcess& sandbox, int items, const quill::test::TempFolder& home) {
    quill::Endpoints endpoints;
    endpoints.gatewayAddress = sandbox.gateway();
    endpoints.itemHost = sandbox.itemHost();
    endpoints.mallItemHost = sandbox.mallItemHost();
    endpoints.vendorServerBase = sandbox.vendorBase();
    quill::CredentialPool pool(quill::loadCredentials(endpoints, home.path()).entries);
    quill::ItemList list;
    for (int k = 1; k <= items; ++k) {
        list.append({"item", "", "", std::to_string(41000000000LL + k)});
    }
    quill::ActivityLog log;
    quill::Options options;
    options.update([](quill::OptionsValues& v) {
        v.downloadDescriptionPictures = true;
        v.pictureFailureMode = quill::PictureFailureMode::RetryThenDelete;
        v.outputVersion = 4;
        v.outputVersionOnPage = 4;
    });
    const quill::OutputTarget target = quill::OutputTarget::fromPath(home.file("out.csv"));
    Waiter waiter;
    sandbox.setFaults("reset_counts=1");
    const long before = requestsSoFar(sandbox);
    const auto start = Clock::now();
    {
        quill::TaskRunner tasks;
        quill::CollectionController controller(
            quill::RunEnvironment{list, log, options, pool, tasks, endpoints,
                                  [&] { return target; }},
            waiter);
        controller.startRun();
        waiter.wait();
    }
    RunResult result;
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.requests = requestsSoFar(sandbox) - before;
    result.success = waiter.counts_.success;
    return result;
}

// Every address the run fetches for one item, found from its answer the way the run finds
// them: the gateway call, the main and property pictures, each description picture once.
std::vector<std::string> itemAddresses(const SandboxProcess& sandbox, const std::string& id) {
    const auto credential = sandbox.credentials().front();
    const std::string gateway =
        quill::itemGetAddress(id, credential.appKey, credential.appSecret, sandbox.gateway());
    std::vector<std::string> addresses{gateway};
    quill::XmlDocument xml;
    xml.load(quill::httpFetch(gateway));
    for (const char* list : {"item_imgs", "prop_imgs"}) {
        const std::string base = std::string("item_get_response/item/") + list + "/@";
        const int count = xml.childCountAt(std::string("item_get_response/item/") + list);
        for (int k = 1; k <= count; ++k) {
            addresses.push_back(xml.textAt(base + std::to_string(k) + "/url"));
        }
    }
    std::string desc = xml.textAt("item_get_response/item/desc");
    for (const auto& [from, to] : {std::pair{"&quot;", "\"\""}, {"&lt;", "<"}, {"&gt;", ">"}}) {
        for (std::size_t at; (at = desc.find(from)) != std::string::npos;) {
            desc.replace(at, std::strlen(from), to);
        }
    }
    quill::RegexMatcher matcher;
    for (const char* pattern :
         {"<IMG .*?\"http://(.*?)\".*?>", "background=\"\"http://(.*?)\"\""}) {
        matcher.create(pattern);
        const int count = matcher.execute(desc);
        for (int i = 1; i <= count; ++i) {
            addresses.push_back("http://" + matcher.subMatch(i, 1));
        }
    }
    return addresses;
}

std::size_t keep(char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// Five threads, each taking the next item and fetching its addresses with one easy handle per
// request, each body stored in a file of its own as the run stores its pictures.
double plainCurl(const std::vector<std::vector<std::string>>& items, const std::string& folder,
                 long& requests) {
    std::atomic<std::size_t> next{0};
    std::atomic<long> made{0};
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < 5; ++t) {
        threads.emplace_back([&] {
            for (std::size_t i; (i = next++) < items.size();) {
                for (const std::string& address : items[i]) {
                    CURL* curl = curl_easy_init();
                    std::string url;
                    for (char c : address) {
                        if (c == ' ') {
                            url += "%20";
                        } else {
                            url += c;
                        }
                    }
                    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
                    std::string body;
                    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep);
                    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
                    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
                    curl_easy_perform(curl);
                    curl_easy_cleanup(curl);
                    std::ofstream(folder + "/" + std::to_string(made++), std::ios::binary) << body;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    requests = made;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int items = argc > 1 ? std::atoi(argv[1]) : 300;
    const int latencyMs = argc > 2 ? std::atoi(argv[2]) : 20;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    quill::test::TempFolder home;
    SandboxProcess sandbox({"--items", std::to_string(items), "--picture-bytes", "30000"});

    sandbox.setFaults("latency_ms=" + std::to_string(latencyMs));
    const RunResult slow = collect(sandbox, items, home);
    const double ideal = slow.requests * (latencyMs / 1000.0) / 5.0;
    std::printf("with %d ms latency: %d items (%d copied), %ld requests in %.2f s, %.1f items/s\n",
                latencyMs, items, slow.success, slow.requests, slow.seconds, items / slow.seconds);
    std::printf(
        "ratio collect vs ideal: %.2fx  (ideal %.2f s = requests x latency / 5; goal >= 0.9)\n",
        ideal / slow.seconds, ideal);

    sandbox.setFaults("latency_ms=0");
    std::vector<std::vector<std::string>> addresses;
    for (int k = 1; k <= items; ++k) {
        addresses.push_back(itemAddresses(sandbox, std::to_string(41000000000LL + k)));
    }
    // Short runs on a shared machine are noisy: take the best of three rounds, alternating.
    double runPerRequest = 1e9;
    double curlPerRequest = 1e9;
    RunResult fast;
    long curlRequests = 0;
    double curlSeconds = 0;
    for (int round = 0; round < 3; ++round) {
        fast = collect(sandbox, items, home);
        runPerRequest = std::min(runPerRequest, fast.seconds / fast.requests);
        quill::test::TempFolder curlFolder;
        curlSeconds = plainCurl(addresses, curlFolder.path(), curlRequests);
        curlPerRequest = std::min(curlPerRequest, curlSeconds / curlRequests);
    }
    std::printf("no latency: run %.3f s for %ld requests; plain libcurl %.3f s for %ld requests\n",
                fast.seconds, fast.requests, curlSeconds, curlRequests);
    // The run also repeats downloads (a repeated address, a retried empty picture), so the
    // two are compared per request.
    std::printf("ratio collect vs plain libcurl: %.2fx per request, best of 3  (goal <= 1.3)\n",
                runPerRequest / curlPerRequest);
    return 0;
}
