/*
 * Turns a text of comma-separated key=value entries into a plan of simulated failures, then picks
 * one outcome at a time from that plan. Parsing refuses shares that add up to more than 1, so the
 * drawing step can lay them end to end between 0 and 1 and see where a single random number lands.
 * The generator is shared state and advances under a mutex.
 */
#include "garden-site/faults.h"

#include <fmt/format.h>

#include <sstream>
#include <stdexcept>

namespace site {

namespace {

// The whole of `value` as a number from `low` to `high`.
double Number(const std::string& key, const std::string& value, double low, double high)
{
    size_t used = 0;
    double number = -1;
    try {
        number = std::stod(value, &used);
    } catch (const std::logic_error&) {
    }
    // stod stops at the first character it cannot read, so "0.5x" uses 3 of 4 characters and is
    // refused. When stod throws, `used` stays 0 and the same test catches it.
    if (used == 0 || used != value.size() || number < low || number > high) {
        throw std::invalid_argument(
            fmt::format("faults: {} wants a number from {} to {}, not '{}'", key, low, high, value));
    }
    return number;
}

}  // namespace

FaultPlan FaultPlan::Parse(const std::string& text)
{
    FaultPlan plan;
    std::istringstream entries(text);
    std::string entry;
    while (std::getline(entries, entry, ',')) {
        if (entry.empty()) {
            continue;
        }
        // Without a '=' the whole entry becomes the key and the value is empty, which Number
        // refuses for a known key.
        size_t equals = entry.find('=');
        std::string key = entry.substr(0, equals);
        std::string value = equals == std::string::npos ? "" : entry.substr(equals + 1);
        double* share = key == "error"       ? &plan.error
                        : key == "drop"      ? &plan.drop
                        : key == "truncate"  ? &plan.truncate
                        : key == "malformed" ? &plan.malformed
                        : key == "stall"     ? &plan.stall
                                             : nullptr;
        if (share) {
            *share = Number(key, value, 0, 1);
        } else if (key == "seed") {
            // 1e15 is below 2^53, so a whole seed in this range passes through the double without
            // rounding.
            plan.seed = static_cast<uint64_t>(Number(key, value, 0, 1e15));
        } else if (key == "latency") {
            plan.latencyMs = static_cast<int>(Number(key, value, 0, 600000));
        } else if (key == "stall_seconds") {
            plan.stallSeconds = static_cast<int>(Number(key, value, 0, 3600));
        } else {
            throw std::invalid_argument(fmt::format("faults: unknown entry '{}'", key));
        }
    }
    if (plan.error + plan.drop + plan.truncate + plan.malformed + plan.stall > 1) {
        throw std::invalid_argument("faults: the shares add up to more than 1");
    }
    return plan;
}

Fault Faults::Next()
{
    double draw;
    {
        std::lock_guard<std::mutex> lock(_lock);
        draw = std::uniform_real_distribution<double>(0, 1)(_random);
    }
    for (auto [share, fault] :
         {std::pair{_plan.error, Fault::Error}, std::pair{_plan.drop, Fault::Drop},
          std::pair{_plan.truncate, Fault::Truncate}, std::pair{_plan.malformed, Fault::Malformed},
          std::pair{_plan.stall, Fault::Stall}}) {
        // With error=0.1 and drop=0.05, a draw of 0.12 is not below 0.1, becomes 0.02 and then
        // falls below 0.05, giving Drop. A draw beyond all the shares gives None.
        if (draw < share) {
            return fault;
        }
        draw -= share;
    }
    return Fault::None;
}

}  // namespace site
