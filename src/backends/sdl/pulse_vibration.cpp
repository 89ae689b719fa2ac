/*
 * Shows a vibration as a flashing frame along the window's edges. Vibrate only records the action
 * and notes the time; Pulsing, Strength and Draw work everything out from that time and the clock,
 * so a new Vibrate restarts the pulse.
 */
#include "backends/sdl/pulse_vibration.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace backends::sdl {
namespace {

constexpr SDL_Color kFlash = {255, 193, 7, 255};  // amber, seen over the map's greens
constexpr float kFrameShare = 0.025f;             // of the screen's short side

}  // namespace

PulseVibration::PulseVibration(devices::ActionRecord& record, std::function<double()> now)
    : _record(record), _now(std::move(now))
{
    if (!_now) {
        _now = [] { return double(SDL_GetTicks64()) / 1000.0; };
    }
}

void PulseVibration::Vibrate()
{
    _record.Write(kRecordName);
    _start = _now();
}

bool PulseVibration::Pulsing() const
{
    if (_start < 0) {
        return false;
    }
    const double since = _now() - _start;
    // A clock that has gone back behind the start counts as no pulse.
    return since >= 0 && since < kSeconds;
}

float PulseVibration::Strength() const
{
    if (!Pulsing()) {
        return 0;
    }
    // Two humps, like the two beats of a phone's buzz.
    const double phase = (_now() - _start) / (kSeconds / 2);
    // With 0.4 s in all, the strength peaks at 0.1 s and 0.3 s and touches 0 at 0.2 s.
    return float(std::abs(std::sin(std::numbers::pi * phase)));
}

void PulseVibration::Draw(SDL_Renderer* renderer) const
{
    const float strength = Strength();
    if (strength <= 0) {
        return;
    }
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    // A 1920 x 1080 output gives 27 pixels; tiny ones still get 4.
    const int thickness = std::max(4, int(std::lround(kFrameShare * float(std::min(width, height)))));
    // The side bars stop short of the top and bottom ones: overlapping corners would blend twice
    // and look stronger.
    const SDL_Rect edges[] = {{0, 0, width, thickness},
                              {0, height - thickness, width, thickness},
                              {0, thickness, thickness, height - 2 * thickness},
                              {width - thickness, thickness, thickness, height - 2 * thickness}};
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, kFlash.r, kFlash.g, kFlash.b, Uint8(std::lround(255 * strength)));
    SDL_RenderFillRects(renderer, edges, 4);
}

}  // namespace backends::sdl
