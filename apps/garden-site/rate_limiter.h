#pragma once

#include <algorithm>
#include <chrono>
#include <iterator>
#include <mutex>
#include <string>
#include <unordered_map>

namespace site {

// A token bucket per client: `perMinute` requests a minute on average, up to `perMinute` at once.
// Thread-safe. A limit of 0 or less turns it off.
class RateLimiter
{
public:
    explicit RateLimiter(int perMinute) : _perMinute(perMinute) {}

    bool Allow(const std::string& client)
    {
        if (_perMinute <= 0) {
            return true;
        }
        auto now = std::chrono::steady_clock::now();
        std::lock_guard<std::mutex> lock(_lock);
        if (_buckets.size() > kMaxClients) {
            Forget(now);
        }
        auto [bucket, fresh] = _buckets.try_emplace(client, Bucket{double(_perMinute), now});
        if (!fresh) {
            double minutes =
                std::chrono::duration<double, std::ratio<60>>(now - bucket->second.updated).count();
            bucket->second.tokens =
                std::min<double>(_perMinute, bucket->second.tokens + minutes * _perMinute);
            bucket->second.updated = now;
        }
        if (bucket->second.tokens < 1) {
            return false;
        }
        bucket->second.tokens -= 1;
        return true;
    }

private:
    struct Bucket
    {
        double tokens;
        std::chrono::steady_clock::time_point updated;
    };
    static constexpr size_t kMaxClients = 10000;

    // Full buckets say nothing a fresh one would not.
    void Forget(std::chrono::steady_clock::time_point now)
    {
        for (auto it = _buckets.begin(); it != _buckets.end();) {
            bool full = now - it->second.updated > std::chrono::minutes(1);
            it = full ? _buckets.erase(it) : std::next(it);
        }
    }

    int _perMinute;
    std::mutex _lock;
    std::unordered_map<std::string, Bucket> _buckets;
};

}  // namespace site
