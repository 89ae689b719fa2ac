// The garden site over keep-alive HTTPS with libcurl: token requests and customer searches, the
// whole process (server and client) on one core, and latency with 50 clients at once.
#include "support/bench_site.h"
#include "support/cpu_time.h"
#include "support/percentile.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fmt/format.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Pins the process before any thread starts, so the server's workers share the core too: the
// last core this process may use, or GARDEN_BENCH_CPU.
const int pinnedCpu = [] {
    // Filled from the calling thread's own mask. This initialiser runs during static
    // initialisation, and threads started later inherit the mask set here.
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        return -1;
    }
    int cpu = -1;
    // The last core in the mask wins: with cores 0 to 3 allowed, `cpu` ends as 3.
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        cpu = CPU_ISSET(c, &allowed) ? c : cpu;
    }
    if (const char* chosen = std::getenv("GARDEN_BENCH_CPU")) {
        cpu = std::atoi(chosen);
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    // When the kernel refuses the core the process runs on unpinned, and -1 shows up in the "cpu"
    // counter of the sequential runs.
    return sched_setaffinity(0, sizeof one, &one) == 0 ? cpu : -1;
}();

// libcurl takes a return value other than the chunk's size as a write error and ends the transfer,
// so the full size is reported. With no callback set, bodies would go to stdout.
size_t Discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

// The site and a client of it on a kept connection.
struct Bench
{
    // Building the first Bench starts the site, which also calls curl_global_init before any
    // client handle exists.
    BenchSite& site = BenchSite::Get();

    static Bench& Get()
    {
        static Bench bench;
        return bench;
    }

    // The caller owns the handle and must end it with curl_easy_cleanup. A handle keeps its
    // connection between requests but may serve only one thread at a time, so each client thread
    // makes its own.
    CURL* Client() const
    {
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_CAINFO, site.CaFile().c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
        return curl;
    }

    std::string Url(const std::string& path) const { return site.Url(path); }
};

// An empty body makes Send issue a GET, and an empty header means no extra header.
struct Request
{
    std::string url, body, header;
};

Request TokenRequest(const Bench& b)
{
    // The body is form-encoded, so %40 stands for the @ of the customer BenchSite adds.
    return {b.Url("/wp-json/api/v1/mo-jwtv"), "username=ann%40garden.test&password=tulip-2024", ""};
}

Request SearchRequest(const Bench& b)
{
    return {b.Url(b.site.SearchPath(12)), "", "Amelia: " + b.site.ameliaKey()};
}

// One request on a kept connection; false when it did not end in a 200.
bool Send(CURL* curl, const Request& request, curl_slist* headers)
{
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    if (!request.body.empty()) {
        // libcurl keeps this pointer without copying the text, so the Request must outlive the
        // transfer. The handle also stays a POST afterwards, which suits callers that send one
        // kind of request per handle.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Stays 0 when no response arrived.
    long status = 0;
    bool ok = curl_easy_perform(curl) == CURLE_OK;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return ok && status == 200;
}

void Sequential(benchmark::State& state, Request (*make)(const Bench&))
{
    Bench& b = Bench::Get();
    Request request = make(b);
    CURL* curl = b.Client();
    curl_slist* headers =
        request.header.empty() ? nullptr : curl_slist_append(nullptr, request.header.c_str());
    Send(curl, request, headers);  // the TLS handshake is not what is measured
    // Read after the warm-up request, so the handshake's CPU time stays out of the per-request
    // cost.
    double cpu = bench::ProcessCpuSeconds();
    for (auto _ : state) {
        if (!Send(curl, request, headers)) {
            // Leaving the loop with break, not return, lets the list and the handle below still be
            // freed.
            state.SkipWithError("request failed");
            break;
        }
    }
    state.counters["requests/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Covers client and server together, as both live in this process: 0.5 CPU seconds over 1,000
    // requests is 0.5 ms each.
    state.counters["cpu_ms/request"] = (bench::ProcessCpuSeconds() - cpu) * 1000 / double(state.iterations());
    state.counters["cpu"] = pinnedCpu;
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}

// 50 clients, each on its own kept connection, sending `perClient` requests as fast as answered.
void Concurrent(benchmark::State& state, Request (*make)(const Bench&), int perClient)
{
    constexpr int kClients = 50;
    Bench& b = Bench::Get();
    Request request = make(b);
    for (auto _ : state) {
        // Sized before the threads start, so each thread appends only to its own inner vector and
        // needs no lock.
        std::vector<std::vector<double>> latencies(kClients);
        std::vector<std::thread> clients;
        std::atomic<int> failures{0};
        // Every client has made its connection before the clock starts.
        std::barrier ready(kClients + 1);
        for (int c = 0; c < kClients; ++c) {
            // `c` is captured by value because the loop goes on changing it. The rest is captured
            // by reference and outlives the threads, which are joined within the same iteration.
            clients.emplace_back([&, c] {
                CURL* curl = b.Client();
                curl_slist* headers =
                    request.header.empty() ? nullptr : curl_slist_append(nullptr, request.header.c_str());
                // A failed warm-up is counted but does not return early: a client that missed the
                // barrier would leave all the others waiting.
                failures += !Send(curl, request, headers);
                ready.arrive_and_wait();
                for (int i = 0; i < perClient; ++i) {
                    auto sent = std::chrono::steady_clock::now();
                    failures += !Send(curl, request, headers);
                    latencies[c].push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent)
                            .count());
                }
                curl_slist_free_all(headers);
                curl_easy_cleanup(curl);
            });
        }
        // This thread is the 51st arrival, the one the barrier's extra place is for.
        ready.arrive_and_wait();
        auto start = std::chrono::steady_clock::now();
        double cpu = bench::ProcessCpuSeconds();
        for (std::thread& t : clients) {
            // Joining makes every client's latencies visible here before they are merged.
            t.join();
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::vector<double> all;
        for (auto& l : latencies) {
            all.insert(all.end(), l.begin(), l.end());
        }
        std::sort(all.begin(), all.end());
        // Percentile needs sorted, non-empty values. With 50 clients sending 3 requests each there
        // are 150, so p50 is the 75th and p99 the 149th (0.99 * 150 = 148.5, rounded up).
        state.counters["p50_ms"] = bench::Percentile(all, 0.5);
        state.counters["p99_ms"] = bench::Percentile(all, 0.99);
        state.counters["requests/s"] = double(all.size()) / seconds;
        state.counters["failures"] = failures.load();
        state.counters["cpu_ms/request"] = (bench::ProcessCpuSeconds() - cpu) * 1000 / double(all.size());
    }
}

// Real time is used because the calling thread mostly waits while the server's workers compute,
// and its own CPU time would miss that.
BENCHMARK_CAPTURE(Sequential, Token, TokenRequest)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK_CAPTURE(Sequential, CustomerSearch, SearchRequest)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3)
    ->UseRealTime();
// One iteration is already 50 * 40 = 2,000 requests, and a further one would overwrite the
// counters set by the one before.
BENCHMARK_CAPTURE(Concurrent, CustomerSearch50, SearchRequest, 40)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(Concurrent, Token50, TokenRequest, 3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
