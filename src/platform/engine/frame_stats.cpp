/*
 * Times the parts of each frame and sums them up as percentiles for a JSON report. BeginFrame
 * resets the frame's state, each Mark or Skip books the time since the last one, and EndFrame
 * files the finished frame. The first frame is stored as it is; later ones go into histograms,
 * from which Report reads its quantiles. Calls to Mark, Skip, Move and EndFrame outside a frame
 * are ignored.
 */
#include "platform/engine/frame_stats.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace engine {
namespace {

constexpr int kSubBits = 6;  // 64 buckets a power of two
constexpr std::int64_t kSub = std::int64_t(1) << kSubBits;
constexpr int kTopBit = 40;  // 2^40 ns, about 18 minutes; longer durations fall in the last bucket
// 35 groups of 64: one for the values below 64, one for each top bit from 6 to 39, so 2240
// buckets.
constexpr std::size_t kBucketCount = (kTopBit - kSubBits + 1) * kSub;

constexpr std::int64_t kLongest = (std::int64_t(1) << kTopBit) - 1;

std::size_t BucketOf(std::int64_t nanoseconds)
{
    const auto value = static_cast<std::uint64_t>(std::clamp<std::int64_t>(nanoseconds, 0, kLongest));
    if (value < static_cast<std::uint64_t>(kSub)) {
        return value;
    }
    // Keeps the top seven bits, so value >> shift is 64 to 127 and groups follow each other
    // without gaps. For 1000, shift is 3 and the bucket is 3 * 64 + 125 = 317.
    const int shift = std::bit_width(value) - 1 - kSubBits;
    return static_cast<std::size_t>(shift) * kSub + (value >> shift);
}

// The middle of a bucket's durations.
std::int64_t MidpointOf(std::size_t bucket)
{
    if (bucket < static_cast<std::size_t>(kSub)) {
        return static_cast<std::int64_t>(bucket);
    }
    // Undoes BucketOf: bucket 317 gives shift 3 and lower bound 125 << 3 = 1000, so the midpoint
    // is 1004.
    const int shift = static_cast<int>(bucket / kSub) - 1;
    const std::int64_t lower = (static_cast<std::int64_t>(bucket % kSub) + kSub) << shift;
    return lower + ((std::int64_t(1) << shift) >> 1);
}

double Milliseconds(std::int64_t nanoseconds)
{
    return std::round(static_cast<double>(nanoseconds) / 1e3) / 1e3;  // to the microsecond
}

nlohmann::ordered_json Times(const DurationHistogram& histogram)
{
    return {{"frames", histogram.count()},
            {"p50", Milliseconds(histogram.Quantile(0.50))},
            {"p99", Milliseconds(histogram.Quantile(0.99))},
            {"max", Milliseconds(histogram.max())}};
}

}  // namespace

DurationHistogram::DurationHistogram() : _buckets(kBucketCount, 0)
{}

void DurationHistogram::Add(std::int64_t nanoseconds)
{
    ++_buckets[BucketOf(nanoseconds)];
    ++_count;
    // Kept unclamped, since Quantile answers with it for the last bucket.
    _max = std::max(_max, nanoseconds);
}

std::int64_t DurationHistogram::Quantile(double fraction) const
{
    if (_count == 0) {
        return 0;
    }
    // The nearest rank: the sample at ceil(fraction x count), counting from 1.
    const auto rank = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(fraction * _count)));
    // With 5 samples, the 0.50 quantile has rank ceil(2.5) = 3, so the walk stops at the bucket
    // holding the third smallest.
    std::int64_t seen = 0;
    for (std::size_t bucket = 0; bucket < _buckets.size(); ++bucket) {
        seen += _buckets[bucket];
        if (seen >= rank) {
            // The last bucket also holds every longer duration.
            return bucket == BucketOf(kLongest) ? _max : std::min(MidpointOf(bucket), _max);
        }
    }
    return _max;
}

void FrameStats::BeginFrame()
{
    _current.fill(0);
    _ran.fill(false);
    _skipped = {};
    _begin = _last = Clock::now();
    _inFrame = true;
}

void FrameStats::Mark(FramePart part)
{
    if (!_inFrame) {
        return;  // a step outside a timed frame (a test driving the player alone)
    }
    const Clock::time_point now = Clock::now();
    const auto index = static_cast<std::size_t>(part);
    _current[index] += std::chrono::duration_cast<std::chrono::nanoseconds>(now - _last).count();
    _ran[index] = true;
    _last = now;
}

void FrameStats::Skip()
{
    if (!_inFrame) {
        return;
    }
    // Moving _last keeps this time out of the next Mark, and _skipped takes it off the frame's
    // total.
    const Clock::time_point now = Clock::now();
    _skipped += now - _last;
    _last = now;
}

void FrameStats::Move(FramePart from, FramePart to, std::int64_t nanoseconds)
{
    if (!_inFrame || nanoseconds <= 0) {
        return;
    }
    auto& source = _current[static_cast<std::size_t>(from)];
    // Only time already booked to `from` can move, so no part goes negative and the parts' sum
    // stays the same.
    nanoseconds = std::min(nanoseconds, source);
    source -= nanoseconds;
    _current[static_cast<std::size_t>(to)] += nanoseconds;
    _ran[static_cast<std::size_t>(to)] = true;
}

void FrameStats::EndFrame()
{
    if (!_inFrame) {
        return;
    }
    _inFrame = false;
    // Time after the last Mark counts here but in no part, so the parts may add up to less than
    // the total.
    const auto total =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - _begin - _skipped).count();
    if (_frames++ == 0) {
        _firstFrame = total;
        _first = _current;
        _firstRan = _ran;
        return;
    }
    _frame.Add(total);
    if (_ran[static_cast<std::size_t>(FramePart::Raster)]) {
        _drawn.Add(total);
    }
    for (std::size_t i = 0; i < kFramePartCount; ++i) {
        // A part that did not run adds no zero sample, which would pull its quantiles down.
        if (_ran[i]) {
            _parts[i].Add(_current[i]);
        }
    }
}

const char* FrameStats::PartName(FramePart part)
{
    // In the order of FramePart.
    static constexpr const char* kNames[kFramePartCount] = {"input",  "devices",  "update", "tasks",
                                                            "layout", "drawWalk", "raster", "present"};
    return kNames[static_cast<std::size_t>(part)];
}

nlohmann::ordered_json FrameStats::Report() const
{
    nlohmann::ordered_json phases = nlohmann::ordered_json::object();
    nlohmann::ordered_json firstPhases = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < kFramePartCount; ++i) {
        const auto part = static_cast<FramePart>(i);
        phases[PartName(part)] = Times(_parts[i]);
        // Unlike the histograms' phases, which list every part, the first frame names only those
        // that ran.
        if (_firstRan[i]) {
            firstPhases[PartName(part)] = Milliseconds(_first[i]);
        }
    }
    nlohmann::ordered_json first = nullptr;
    if (_frames > 0) {
        first = {{"frame", Milliseconds(_firstFrame)}, {"phases", std::move(firstPhases)}};
    }
    return {{"frames", frames()},
            {"first", std::move(first)},
            {"frame", Times(_frame)},
            {"drawn", Times(_drawn)},
            {"phases", std::move(phases)}};
}

}  // namespace engine
