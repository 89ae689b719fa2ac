#pragma once

#include <cstdint>
#include <mutex>
#include <random>
#include <string>

namespace site {

// What a test asks the site to do wrong, from a text like
// "seed=7,latency=50,error=0.1,drop=0.05,truncate=0.05,malformed=0.05,stall=0.02,stall_seconds=20":
// added latency in milliseconds for every answer, and the share of answers that are a 500, a
// dropped connection, a body cut short, a body that is no JSON, or an answer that stalls.
struct FaultPlan
{
    uint64_t seed = 1;
    int latencyMs = 0;
    double error = 0, drop = 0, truncate = 0, malformed = 0, stall = 0;
    int stallSeconds = 30;

    // Throws std::invalid_argument naming the bad entry.
    static FaultPlan Parse(const std::string& text);
    bool Any() const { return latencyMs > 0 || error + drop + truncate + malformed + stall > 0; }
};

enum class Fault
{
    None,
    Error,
    Drop,
    Truncate,
    Malformed,
    Stall,
};

// Draws one fault per request from the seeded generator, so a run's faults repeat with its seed.
class Faults
{
public:
    explicit Faults(FaultPlan plan) : _plan(plan), _random(plan.seed) {}

    Fault Next();
    const FaultPlan& plan() const { return _plan; }

private:
    FaultPlan _plan;
    std::mutex _lock;
    std::mt19937_64 _random;
};

}  // namespace site
