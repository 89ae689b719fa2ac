#pragma once

#include "garden-guide/script.h"
#include "platform/engine/result.h"
#include "platform/engine/time.h"
#include "platform/ui/input_sink.h"

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace garden {

struct PanelPoint
{
    float x = 0;
    float y = 0;
};

// What a script drives: the player's input, its scenes and its captures.
class ScriptHost
{
public:
    virtual ~ScriptHost() = default;
    virtual ui::InputSink& input() = 0;
    // Screen pixels (origin top-left) of a panel point.
    virtual PanelPoint PanelToScreen(PanelPoint panel) const = 0;
    // The panel's width and height in panel pixels.
    virtual PanelPoint PanelSize() const = 0;
    // The centre, in panel pixels, of the first visible element named `name` in tree order.
    virtual std::optional<PanelPoint> FindVisibleElement(const std::string& name) const = 0;
    // Whether an element named `name` is displayed and visible, and so is each of its ancestors.
    virtual bool ElementShown(const std::string& name) const = 0;
    // The newest password reset code that the garden site mailed to `email`; an error when the run
    // knows no outbox or it holds no such code.
    virtual engine::Result<std::string> NewestResetCode(const std::string& email) = 0;
    virtual engine::Result<void> LoadScene(const std::string& name) = 0;
    // Captures of the frame just drawn.
    virtual engine::Result<void> SaveScreenshot(const std::string& file) = 0;
    virtual engine::Result<void> DumpTree(const std::string& file) = 0;
    // The simulated Bluetooth LE plug-in's controls; each an error when the run uses another.
    virtual engine::Result<void> Advertise(const script::Beacon& beacon) = 0;
    virtual engine::Result<void> StartWalk(const std::string& file) = 0;
    virtual engine::Result<void> SetBluetooth(script::Bluetooth::State state) = 0;
    // The simulated location service and the picture camera; an error where the run has others.
    virtual engine::Result<void> SetLocation(const script::Gps& gps) = 0;
    virtual engine::Result<void> ShowCamera(const std::string& source) = 0;
    virtual engine::Result<void> SetPreference(const script::Preference& preference) = 0;
};

// Plays a script against the frame loop, one line after the other. A line that moves fingers
// takes frames: a tap is down in one frame and up in the next; a drag or pinch is down in one
// frame, moves in each frame until its time is over, and is up in the frame after. Key, type,
// screenshot and dump take one frame each; wait and frames let time or frames pass, await game
// time and until real time (read from `realTime`, the steady clock when null) until an element
// shows; type-reset-code taps its field and types in the next frame; scene and comments take none.
// Fingers are 0 (and 1 for the second finger of a pinch).
class ScriptPlayer
{
public:
    ScriptPlayer(Script script, ScriptHost& host, engine::Clock* realTime = nullptr)
        : _script(std::move(script)), _host(host), _realTime(realTime ? *realTime : _steadyClock)
    {}
    // It may read the clock it holds.
    ScriptPlayer(const ScriptPlayer&) = delete;
    ScriptPlayer& operator=(const ScriptPlayer&) = delete;

    // Before a frame of `seconds`: the frame's input and the lines due now.
    void BeforeFrame(double seconds);
    // After the frame has been drawn: the screenshots and dumps asked for in it.
    void AfterFrame();

    // This frame's lines asked for a screenshot (so the frame must be drawn).
    bool WantsScreenshot() const
    {
        return std::any_of(_captures.begin(), _captures.end(), [](const Capture& c) { return c.screenshot; });
    }
    // The line under way waits for real time to pass (until), so a headless frame need not hurry.
    bool WaitsInRealTime() const
    {
        return _next < _script.lines.size() &&
               std::holds_alternative<script::Until>(_script.lines[_next].command);
    }
    // Every line has run (or one failed); the last frame's captures still come in AfterFrame.
    bool finished() const { return _next >= _script.lines.size() && _captures.empty(); }
    // The line that failed while running ("path:line: message"), if one did.
    const std::optional<engine::Error>& error() const { return _error; }
    const Script& script() const { return _script; }

private:
    enum class Outcome
    {
        Next,      // the line is over; the next one starts in this frame
        Consumed,  // the line is over; the next one starts in the next frame
        Busy,      // the line goes on in the next frame
        Failed
    };
    struct Progress
    {
        int frame = 0;  // frames of this line so far
        double elapsed = 0;
        double remaining = 0;
        double deadline = 0;  // real time
        int framesLeft = 0;
        bool arrived = false;  // the fingers reached their end in the last frame
        PanelPoint at;
        std::string text;
    };
    struct Capture
    {
        int line;
        bool screenshot;
        std::string file;
    };

    Outcome Run(const ScriptCommand& command, double seconds);
    Outcome Tap(PanelPoint at);
    // Fails the line unless a visible element `name` has its centre on the panel; else keeps the centre.
    std::optional<Outcome> Aim(const std::string& name, int line);
    Outcome Fingers(const PanelPoint* from, const PanelPoint* to, int count, double duration, double seconds);
    Outcome Fail(engine::Error error);
    // Next when `done`, else a failure of the line.
    Outcome NextUnless(const engine::Result<void>& done, int line);

    Script _script;
    ScriptHost& _host;
    engine::SteadyClock _steadyClock;
    engine::Clock& _realTime;
    size_t _next = 0;
    Progress _progress;
    std::vector<Capture> _captures;
    std::optional<engine::Error> _error;
};

}  // namespace garden
