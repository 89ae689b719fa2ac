#pragma once

#include "platform/devices/action_record.h"
#include "platform/devices/vibration.h"

#include <functional>

struct SDL_Renderer;

namespace backends::sdl {

// Vibration on a desktop or kiosk screen: the window's frame flashes twice within 0.4 s, drawn
// over the frame by Draw, so the visitor notices the encounter. Each vibration also goes to the
// record of device actions. Main thread only.
class PulseVibration : public devices::Vibration
{
public:
    static constexpr double kSeconds = 0.4;  // the whole pulse: two flashes

    // `now` gives real seconds (SDL's tick counter when empty).
    explicit PulseVibration(devices::ActionRecord& record, std::function<double()> now = {});

    void Vibrate() override;
    // The pulse still shows: the window must be drawn again.
    bool Pulsing() const;
    // Draws the frame's flash over what has been drawn; nothing once the pulse is over.
    void Draw(SDL_Renderer* renderer) const;
    // The flash's opacity now, 0 to 1.
    float Strength() const;

private:
    devices::ActionRecord& _record;
    std::function<double()> _now;
    double _start = -1;  // when the last vibration began; negative: none yet
};

}  // namespace backends::sdl
