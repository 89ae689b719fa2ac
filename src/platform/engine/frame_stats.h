#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

namespace engine {

// The parts of a frame whose times a run reports, in frame order.
enum class FramePart : std::uint8_t
{
    Input,     // the window's events or the script's lines, the input queue and its picking
    Devices,   // device backends delivering what they received
    Update,    // Start, physics steps and Update of the components
    Tasks,     // tasks, delayed calls, end-of-frame destroys and a requested scene load
    Layout,    // the UI's layout pass
    DrawWalk,  // walking the UI tree into drawing commands
    Raster,    // the renderer turning the queued commands into pixels
    Present    // showing the frame
};
inline constexpr std::size_t kFramePartCount = 8;

// Durations in fixed buckets: 64 a power of two (1.6 % apart) from 1 ns to about 18 minutes, so
// adding one never allocates. Quantiles are bucket midpoints, never above the exact maximum.
class DurationHistogram
{
public:
    DurationHistogram();
    void Add(std::int64_t nanoseconds);
    std::int64_t count() const { return _count; }
    std::int64_t max() const { return _max; }
    // The smallest duration at least `fraction` of the samples are at or below (0 with none).
    std::int64_t Quantile(double fraction) const;

private:
    std::vector<std::uint32_t> _buckets;
    std::int64_t _count = 0;
    std::int64_t _max = 0;
};

// Frame times of a run, per part and whole, on a steady clock; recording allocates nothing.
// A frame is BeginFrame, Mark(part) at the end of each part that ran in it (the time since the
// previous mark is that part's), Skip() at the end of time that is no part of the frame (a
// script's screenshots), then EndFrame. A part that ran several times in a frame adds up.
// The first frame (the start's first layout and first drawing, made once) is kept apart: the
// histograms hold the frames after it.
class FrameStats
{
public:
    using Clock = std::chrono::steady_clock;

    void BeginFrame();
    void Mark(FramePart part);
    void Skip();
    // Moves `nanoseconds` of this frame from one part to another: a part timed inside another.
    void Move(FramePart from, FramePart to, std::int64_t nanoseconds);
    void EndFrame();

    // Every frame ended, the first included.
    std::int64_t frames() const { return _frames; }
    // The frames after the first, whole, per part (those it ran in) and those that rastered.
    const DurationHistogram& part(FramePart part) const { return _parts[static_cast<std::size_t>(part)]; }
    const DurationHistogram& frame() const { return _frame; }
    const DurationHistogram& drawn() const { return _drawn; }

    // {"frames": N, "first": {"frame": ms, "phases": {"input": ms, ...}}, "frame": TIMES,
    // "drawn": TIMES, "phases": {"input": TIMES, ...}}, each TIMES {"frames": frames it ran in,
    // "p50": ms, "p99": ms, "max": ms}; "first" is null before a frame ended.
    nlohmann::ordered_json Report() const;
    static const char* PartName(FramePart part);

private:
    std::array<DurationHistogram, kFramePartCount> _parts;
    DurationHistogram _frame;
    DurationHistogram _drawn;
    std::int64_t _frames = 0;
    std::int64_t _firstFrame = 0;
    std::array<std::int64_t, kFramePartCount> _first{};
    std::array<bool, kFramePartCount> _firstRan{};
    std::array<std::int64_t, kFramePartCount> _current{};
    std::array<bool, kFramePartCount> _ran{};
    Clock::time_point _begin;
    Clock::time_point _last;
    Clock::duration _skipped{};
    bool _inFrame = false;
};

}  // namespace engine
