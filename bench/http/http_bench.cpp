// The app's HTTP client (libcurl multi on its transfer thread, answers taken once a frame) against
// the garden site over HTTPS in this process: what a frame costs with 100 requests in flight,
// waiting or being answered, what the transfer thread spends meanwhile, and how many requests a
// second it completes. Each request is a booking customer search, as a sign-in sends it.
#include "backends/linux/curl_http.h"
#include "support/bench_site.h"
#include "support/cpu_time.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace {

// Allocations made on this thread while `tCounting` is set: what Deliver allocates on the frame's
// thread.
thread_local bool tCounting = false;
thread_local long tAllocations = 0;

}  // namespace

void* operator new(size_t size)
{
    tAllocations += tCounting ? 1 : 0;
    if (void* memory = std::malloc(size ? size : 1)) {
        return memory;
    }
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, size_t) noexcept
{
    std::free(memory);
}

namespace {

constexpr int kInFlight = 100;

// The CPU time of the client's transfer thread, read from /proc by its name.
double TransferCpuSeconds()
{
    double seconds = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        std::ifstream schedstat(task.path() / "schedstat");
        double nanoseconds = 0;
        if (name == "http-transfers" && schedstat >> nanoseconds) {
            seconds += nanoseconds * 1e-9;
        }
    }
    return seconds;
}

// 100 searches kept in flight: each one answered is replaced by a new one in the same frame.
class Traffic
{
public:
    explicit Traffic(BenchSite& site) : _site(site), _http(Settings(_site))
    {
        for (int i = 0; i < kInFlight; ++i) {
            _exchanges.push_back(Send(i));
        }
    }

    // One frame: the client steps, answered requests are counted and sent again.
    void Frame()
    {
        tCounting = true;
        _http.Deliver();
        tCounting = false;
        for (size_t i = 0; i < _exchanges.size(); ++i) {
            if (_exchanges[i]->done()) {
                _failures += _exchanges[i]->result().success ? 0 : 1;
                ++_completed;
                _exchanges[i] = Send(int(_completed % 1000));
            }
        }
    }
    // Until every connection is made: the TLS handshakes are not a frame's usual cost.
    void WarmUp()
    {
        while (_completed < 2 * kInFlight) {
            Frame();
        }
        _completed = 0;
        _failures = 0;
    }
    // For a site that does not answer: a second of frames connects and sends every request.
    void Connect()
    {
        for (int i = 0; i < 60; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(16'667));
            Frame();
        }
    }

    long completed() const { return _completed; }
    long failures() const { return _failures; }
    size_t inFlight() const { return _http.InFlight(); }

private:
    static backends::linux::CurlHttp::Settings Settings(const BenchSite& site)
    {
        backends::linux::CurlHttp::Settings settings;
        settings.caFile = site.CaFile();
        return settings;
    }
    std::shared_ptr<devices::HttpExchange> Send(int guest)
    {
        return _http.Send({devices::HttpMethod::Get,
                           _site.Url(_site.SearchPath(guest)),
                           {{"Amelia", _site.ameliaKey()}},
                           {}});
    }

    BenchSite& _site;
    backends::linux::CurlHttp _http;
    std::vector<std::shared_ptr<devices::HttpExchange>> _exchanges;
    long _completed = 0;
    long _failures = 0;
};

void Report(benchmark::State& state, const Traffic& traffic, double seconds, double frameCpu,
            double transferCpu, double frames)
{
    state.counters["requests/s"] = double(traffic.completed()) / seconds;
    state.counters["frame_cpu_ms"] = frameCpu * 1000 / frames;
    state.counters["transfer_cpu_ms"] = transferCpu * 1000 / frames;
    state.counters["deliver_allocs"] = double(tAllocations) / frames;
    state.counters["failures"] = double(traffic.failures());
    state.counters["in_flight"] = double(traffic.inFlight());
}

// Frames at 60 Hz with the frame's step timed on the frame's thread (wall time as the benchmark's
// time, the thread's CPU time as frame_cpu_ms; the transfer thread's per frame as transfer_cpu_ms).
void RunFrames(benchmark::State& state, Traffic& traffic)
{
    const auto start = std::chrono::steady_clock::now();
    const double transferCpu = TransferCpuSeconds();
    tAllocations = 0;
    double frameCpu = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::microseconds(16'667));
        const auto wall = std::chrono::steady_clock::now();
        const double cpu = bench::ThreadCpuSeconds();
        traffic.Frame();
        frameCpu += bench::ThreadCpuSeconds() - cpu;
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count());
    }
    Report(state, traffic, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
           frameCpu, TransferCpuSeconds() - transferCpu, double(state.iterations()));
}

// 100 requests waiting on the site (it stalls every answer): what being in flight costs a frame.
void BM_FrameWith100RequestsWaiting(benchmark::State& state)
{
    Traffic traffic(BenchSite::Stalling());
    traffic.Connect();
    RunFrames(state, traffic);
}
BENCHMARK(BM_FrameWith100RequestsWaiting)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(240);

// 100 requests kept in flight against the site answering as fast as it can: each frame also
// receives the answers of the 16.7 ms since the last one and sends their replacements.
void BM_FrameWith100RequestsInFlight(benchmark::State& state)
{
    Traffic traffic(BenchSite::Get());
    traffic.WarmUp();
    RunFrames(state, traffic);
    state.counters["answers/frame"] = double(traffic.completed()) / double(state.iterations());
}
BENCHMARK(BM_FrameWith100RequestsInFlight)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

// Frames back to back: the most requests a second the client completes with 100 in flight.
void BM_RequestsPerSecondWith100InFlight(benchmark::State& state)
{
    Traffic traffic(BenchSite::Get());
    traffic.WarmUp();
    const auto start = std::chrono::steady_clock::now();
    const double cpu = bench::ThreadCpuSeconds();
    const double transferCpu = TransferCpuSeconds();
    tAllocations = 0;
    for (auto _ : state) {
        traffic.Frame();
    }
    Report(state, traffic, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
           bench::ThreadCpuSeconds() - cpu, TransferCpuSeconds() - transferCpu, double(state.iterations()));
}
BENCHMARK(BM_RequestsPerSecondWith100InFlight)->Unit(benchmark::kMicrosecond)->MinTime(3)->UseRealTime();

}  // namespace
