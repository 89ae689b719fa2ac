#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

// The player's clock of the current frame. Scaled values follow `timeScale`; unscaled ones do not.
struct Time
{
    double time = 0;              // scaled seconds since start, at the beginning of this frame
    double unscaledTime = 0;      // real seconds since start
    float deltaTime = 0;          // scaled duration of this frame
    float unscaledDeltaTime = 0;  // real duration of this frame
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;      // physics step
    float maximumDeltaTime = 0.3333f;  // a longer frame is cut to this for physics and scaled time
    double fixedTime = 0;              // scaled time of the last physics step
    std::int64_t frameCount = 0;       // frames since start; 0 until the first frame begins
};

// Where a player reads real time from.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual double Seconds() = 0;
};

class SteadyClock : public Clock
{
public:
    double Seconds() override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};

// A clock that moves only when told: tests step frames with any delta through it.
class ManualClock : public Clock
{
public:
    double Seconds() override { return _now; }
    void Advance(double seconds) { _now += seconds; }

private:
    double _now = 0;
};

}  // namespace engine
