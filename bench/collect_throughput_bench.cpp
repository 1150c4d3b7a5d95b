// A collection run against the sandbox marketplace, measured two ways in one run:
//  1. with a fixed latency added to every answer, against the ideal of five workers that each
//     only wait for the requests their items need, one after another (requests × latency ÷ 5);
//  2. with no latency, against five threads fetching what the same items need with plain
//     libcurl.
// What the items need comes from the sandbox's catalogue. Every run must copy every item and
// make at least the requests the items need, or the program fails.
//
// Usage: collect_throughput_bench [items, default 300] [latency ms, default 20]
//        collect_throughput_bench --smoke     16 items, 1 ms latency, one round, no ratio

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "gateway/item_get.h"
#include "sandbox_run.h"
#include "support/catalogue_items.h"
#include "support/sandbox_process.h"
#include "support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
using quill::test::SandboxProcess;

using quill::bench::RunResult;

RunResult collect(SandboxProcess& sandbox, int items, const quill::test::TempFolder& home) {
    return quill::bench::collectFromSandbox(sandbox, items, home);
}

// One address an item needs; an empty answer is fetched once more, as RetryThenDelete asks.
struct Fetch {
    std::string address;
    bool answersEmpty = false;
    std::string_view holds;  // what a right answer holds, beyond not being empty
};

// Addresses as libcurl takes them: spaces and bytes beyond ASCII percent-encoded.
std::string encoded(std::string_view address) {
    std::string out;
    for (const unsigned char c : address) {
        if (c > 0x20 && c < 0x80) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// The work the items need, from the sandbox's own catalogue rather than from what a run does:
// per item the gateway call and every picture it names, once each (a picture's path holds its
// item's id).
struct Job {
    std::vector<std::vector<Fetch>> items;
    long requests = 0;
};

Job neededWork(const SandboxProcess& sandbox, int items) {
    const auto credential = sandbox.credentials().front();
    Job job;
    std::map<std::string, std::size_t> index;
    for (int k = 1; k <= items; ++k) {
        const std::string id = std::to_string(41000000000LL + k);
        index[id] = job.items.size();
        const std::string gateway =
            quill::itemGetAddress(id, credential.appKey, credential.appSecret, sandbox.gateway());
        job.items.push_back({{encoded(gateway), false, "<item_get_response>"}});
    }
    for (const std::vector<std::string>& cells : quill::test::catalogueLines(sandbox, "picture")) {
        if (cells.size() < 3) {
            continue;
        }
        const std::string& path = cells[1];
        static const std::regex idPattern("[0-9]{11}");
        std::smatch id;
        const auto item =
            std::regex_search(path, id, idPattern) ? index.find(id.str()) : index.end();
        if (item == index.end()) {
            std::printf("FAILED: the catalogue's picture %s belongs to no item\n", path.c_str());
            std::exit(1);
        }
        job.items[item->second].push_back(
            {encoded("http://" + sandbox.itemHost() + path), cells[2] == "empty", ""});
    }
    for (const std::vector<Fetch>& item : job.items) {
        for (const Fetch& fetch : item) {
            job.requests += fetch.answersEmpty ? 2 : 1;
        }
    }
    return job;
}

std::size_t keep(char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// Five threads, each taking the next item and fetching what it needs with one easy handle
// per request, each body stored in a file of its own as the run stores its pictures. Counts
// the requests made and the answers that were not as the catalogue says.
struct CurlResult {
    double seconds = 0;
    long requests = 0;
    long wrong = 0;
};

CurlResult plainCurl(const Job& job, const std::string& folder) {
    std::atomic<std::size_t> next{0};
    std::atomic<long> made{0};
    std::atomic<long> wrong{0};
    const auto fetch = [&](const std::string& address) {
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
        std::string body;
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        long status = 0;
        if (curl_easy_perform(curl) == CURLE_OK) {
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        }
        curl_easy_cleanup(curl);
        std::ofstream(folder + "/" + std::to_string(made++), std::ios::binary) << body;
        return status == 200 ? body : std::string();
    };
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < 5; ++t) {
        threads.emplace_back([&] {
            for (std::size_t i; (i = next++) < job.items.size();) {
                for (const Fetch& f : job.items[i]) {
                    std::string body = fetch(f.address);
                    if (body.empty()) {
                        body = fetch(f.address);
                    }
                    wrong +=
                        body.empty() != f.answersEmpty || body.find(f.holds) == std::string::npos;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    return {std::chrono::duration<double>(Clock::now() - start).count(), made, wrong};
}

// A run that copied fewer items than it was given, or made fewer requests than its items
// need, did not do the whole work: its time says nothing.
bool wholeRun(const RunResult& run, int items, const Job& job) {
    if (run.success == items && run.requests >= job.requests) {
        return true;
    }
    std::printf("FAILED: the run copied %d of %d items with %ld requests; the items need %ld\n",
                run.success, items, run.requests, job.requests);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int items = smoke ? 16 : argc > 1 ? std::atoi(argv[1]) : 300;
    const int latencyMs = smoke ? 1 : argc > 2 ? std::atoi(argv[2]) : 20;
    const int rounds = smoke ? 1 : 3;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    quill::test::TempFolder home;
    SandboxProcess sandbox({"--items", std::to_string(items), "--picture-bytes", "30000"});
    const Job job = neededWork(sandbox, items);

    sandbox.setFaults("latency_ms=" + std::to_string(latencyMs));
    const RunResult slow = collect(sandbox, items, home);
    std::printf(
        "with %d ms latency: %d of %d items copied, %ld requests (the items need %ld) in %.2f s, "
        "%.1f items/s\n",
        latencyMs, slow.success, items, slow.requests, job.requests, slow.seconds,
        items / slow.seconds);
    if (!wholeRun(slow, items, job)) {
        return 1;
    }
    const double ideal = job.requests * (latencyMs / 1000.0) / 5.0;
    if (!smoke) {
        std::printf(
            "ratio collect vs ideal: %.2fx  (ideal %.2f s = needed requests x latency / 5; "
            "goal >= 0.9)\n",
            ideal / slow.seconds, ideal);
    }

    // Short runs on a shared machine are noisy: take the best of three rounds, alternating.
    sandbox.setFaults("latency_ms=0");
    double runBest = 1e9;
    double curlBest = 1e9;
    for (int round = 0; round < rounds; ++round) {
        const RunResult fast = collect(sandbox, items, home);
        quill::test::TempFolder curlFolder;
        const CurlResult curl = plainCurl(job, curlFolder.path());
        std::printf("no latency: run %.3f s for %ld requests; plain libcurl %.3f s for %ld\n",
                    fast.seconds, fast.requests, curl.seconds, curl.requests);
        if (!wholeRun(fast, items, job)) {
            return 1;
        }
        if (curl.requests != job.requests || curl.wrong != 0) {
            std::printf(
                "FAILED: plain libcurl made %ld requests (%ld answers not as listed); "
                "the items need %ld\n",
                curl.requests, curl.wrong, job.requests);
            return 1;
        }
        runBest = std::min(runBest, fast.seconds);
        curlBest = std::min(curlBest, curl.seconds);
    }
    if (smoke) {
        std::printf("smoke run: every item copied, every needed request made; no ratios\n");
        return 0;
    }
    // The same items either way; libcurl makes only the requests they need, so whatever
    // the run repeats counts against it.
    std::printf(
        "ratio collect vs plain libcurl: %.2fx for the same items, best of %d  "
        "(goal <= 1.3)\n",
        runBest / curlBest, rounds);
    return 0;
}
