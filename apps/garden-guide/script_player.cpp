/*
 * Runs a parsed script against a frame loop. BeforeFrame, called ahead of a frame, hands the
 * current line to Run until one uses up the frame, goes on into the next or fails; AfterFrame,
 * called once the frame is drawn, writes the captures that were queued. Run picks a handler by
 * command type, and handlers that span frames keep their state in _progress, where frame 0 means
 * the line is just starting. A failure goes through Fail, which stores the error and moves _next
 * past the end, so nothing more runs.
 */
#include "garden-guide/script_player.h"

#include <fmt/format.h>

#include <algorithm>

namespace garden {
namespace {

// Merges a set of lambdas into one visitor by inheriting their call operators. std::visit in Run
// then picks the handler by the command's type, and an alternative that no handler accepts does
// not compile.
template <class... F>
struct Overloaded : F...
{
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Slack for summed frame times, in seconds. Taking 0.1 from 1.0 ten times leaves about 1.4e-16
// rather than 0, and a plain comparison with 0 would cost one more frame.
constexpr double kTimeEpsilon = 1e-9;

}  // namespace

void ScriptPlayer::BeforeFrame(double seconds)
{
    // Lines that end with Next are followed at once by the next line, so several can run in one
    // frame. The loop leaves at the first line that is Busy, Consumed or Failed.
    while (_next < _script.lines.size()) {
        Outcome outcome = Run(_script.lines[_next].command, seconds);
        if (outcome == Outcome::Busy) {
            // Counted only when the line goes on, so a handler sees 0 exactly once and sets up its
            // state then.
            ++_progress.frame;
            return;
        }
        // Cleared before the next line starts, or that line would find a frame count above 0 and
        // skip its own setup.
        _progress = {};
        if (outcome == Outcome::Failed) {
            return;
        }
        ++_next;
        if (outcome == Outcome::Consumed) {
            return;
        }
    }
}

void ScriptPlayer::AfterFrame()
{
    // The list is taken out first because Fail clears _captures, which would otherwise empty the
    // vector being looped over. It also leaves _captures empty for finished().
    auto captures = std::move(_captures);
    _captures.clear();
    for (const Capture& capture : captures) {
        auto done = capture.screenshot ? _host.SaveScreenshot(capture.file) : _host.DumpTree(capture.file);
        if (!done) {
            Fail(engine::Error{done.error().ToString(), _script.Where(capture.line)});
            return;
        }
    }
}

// Ends the whole script, not just the line. With _next at the end and the captures dropped,
// neither BeforeFrame nor AfterFrame has work left, so the first error stays in _error. It returns
// Failed so that a handler can fail and return in one statement.
ScriptPlayer::Outcome ScriptPlayer::Fail(engine::Error error)
{
    _error = std::move(error);
    _next = _script.lines.size();
    _captures.clear();
    return Outcome::Failed;
}

ScriptPlayer::Outcome ScriptPlayer::NextUnless(const engine::Result<void>& done, int line)
{
    if (!done) {
        return Fail(engine::Error{done.error().ToString(), _script.Where(line)});
    }
    return Outcome::Next;
}

ScriptPlayer::Outcome ScriptPlayer::Run(const ScriptCommand& command, double seconds)
{
    const int line = _script.lines[_next].line;
    auto& input = _host.input();
    return std::visit(
        Overloaded{
            [&](const script::Wait& wait) {
                // The frame in which the line starts counts too. A wait of 1 s with frames of 0.25
                // s is busy for four frames, and the next line starts in the fifth; a wait of 0
                // takes no frame.
                if (_progress.frame == 0) {
                    _progress.remaining = wait.seconds;
                }
                if (_progress.remaining <= kTimeEpsilon) {
                    return Outcome::Next;
                }
                _progress.remaining -= seconds;
                return Outcome::Busy;
            },
            [&](const script::Frames& frames) {
                // A count of 3 is busy in three frames and lets the next line start in the fourth.
                if (_progress.frame == 0) {
                    _progress.framesLeft = frames.count;
                }
                if (_progress.framesLeft == 0) {
                    return Outcome::Next;
                }
                --_progress.framesLeft;
                return Outcome::Busy;
            },
            [&](const script::Await& await) {
                if (_progress.frame == 0) {
                    _progress.remaining = await.seconds;
                }
                // Looked up before the time is checked, so an element that turns up just as the
                // time runs out still counts. With 1 s and frames of 0.5 s there are three looks
                // before the line fails.
                if (_host.FindVisibleElement(await.name)) {
                    return Outcome::Next;
                }
                if (_progress.remaining <= kTimeEpsilon) {
                    return Fail(engine::Error{
                        fmt::format("no visible element \"{}\" within {} s", await.name, await.seconds),
                        _script.Where(line)});
                }
                _progress.remaining -= seconds;
                return Outcome::Busy;
            },
            [&](const script::Until& until) {
                if (_progress.frame == 0) {
                    // A fixed point on the clock instead of a sum of frame times, because the
                    // frames' seconds need not match the real time that passes.
                    _progress.deadline = _realTime.Seconds() + until.seconds;
                }
                if (_host.ElementShown(until.name)) {
                    return Outcome::Next;
                }
                if (_realTime.Seconds() >= _progress.deadline) {
                    return Fail(engine::Error{fmt::format("no element \"{}\" shown within {} s of real time",
                                                          until.name, until.seconds),
                                              _script.Where(line)});
                }
                return Outcome::Busy;
            },
            [&](const script::TypeResetCode& reset) {
                if (_progress.frame == 0) {
                    // Fetched once and before the finger goes down: a missing code fails the line
                    // at once, with no touch left open.
                    auto code = _host.NewestResetCode(reset.email);
                    if (!code) {
                        return Fail(engine::Error{code.error().ToString(), _script.Where(line)});
                    }
                    if (auto failed = Aim(reset.field, line)) {
                        return *failed;
                    }
                    _progress.text = std::move(code.value());
                }
                // Down in the first frame, up in the second, the code in the third.
                if (_progress.frame < 2) {
                    // The result is dropped on purpose. In the second frame Tap returns Consumed,
                    // which would end the line before the code is typed.
                    Tap(_progress.at);
                    return Outcome::Busy;
                }
                input.TextInput(_progress.text);
                return Outcome::Consumed;
            },
            [&](const script::TapElement& tap) {
                // The element is looked up only in the first frame, so the finger lifts at the
                // panel point where it went down even if the element has moved since.
                if (_progress.frame == 0) {
                    if (auto failed = Aim(tap.name, line)) {
                        return *failed;
                    }
                }
                return Tap(_progress.at);
            },
            [&](const script::TapPoint& tap) {
                return Tap({tap.x, tap.y});
            },
            [&](const script::Drag& drag) {
                PanelPoint from{drag.x1, drag.y1};
                PanelPoint to{drag.x2, drag.y2};
                return Fingers(&from, &to, 1, drag.seconds, seconds);
            },
            [&](const script::Pinch& pinch) {
                // The fingers lie on a horizontal line around the centre, and from and to are the
                // distances between them. With x 200, from 100 and to 300 they start at 150 and
                // 250 and end at 50 and 350.
                PanelPoint from[2] = {{pinch.x - pinch.from / 2, pinch.y},
                                      {pinch.x + pinch.from / 2, pinch.y}};
                PanelPoint to[2] = {{pinch.x - pinch.to / 2, pinch.y}, {pinch.x + pinch.to / 2, pinch.y}};
                return Fingers(from, to, 2, pinch.seconds, seconds);
            },
            [&](const script::Key& key) {
                input.KeyDown(key.keyCode);
                return Outcome::Consumed;
            },
            [&](const script::Type& type) {
                input.TextInput(type.text);
                return Outcome::Consumed;
            },
            [&](const script::Scene& scene) {
                auto loaded = _host.LoadScene(scene.name);
                if (!loaded) {
                    return Fail(engine::Error{
                        fmt::format("cannot load scene \"{}\": {}", scene.name, loaded.error().ToString()),
                        _script.Where(line)});
                }
                return Outcome::Next;
            },
            [&](const script::Screenshot& shot) {
                // Only queued here, since the frame is not drawn yet. Consumed keeps later lines
                // from changing the frame before AfterFrame captures it.
                _captures.push_back({line, true, shot.file});
                return Outcome::Consumed;
            },
            [&](const script::Dump& dump) {
                _captures.push_back({line, false, dump.file});
                return Outcome::Consumed;
            },
            [&](const script::Beacon& beacon) { return NextUnless(_host.Advertise(beacon), line); },
            [&](const script::Walk& walk) { return NextUnless(_host.StartWalk(walk.file), line); },
            [&](const script::Bluetooth& bluetooth) {
                return NextUnless(_host.SetBluetooth(bluetooth.state), line);
            },
            [&](const script::Gps& gps) { return NextUnless(_host.SetLocation(gps), line); },
            [&](const script::Camera& camera) { return NextUnless(_host.ShowCamera(camera.source), line); },
            [&](const script::Preference& preference) {
                return NextUnless(_host.SetPreference(preference), line);
            },
        },
        command);
}

// An empty result means success, with the centre in _progress.at; a value is the outcome that the
// caller must return.
std::optional<ScriptPlayer::Outcome> ScriptPlayer::Aim(const std::string& name, int line)
{
    auto centre = _host.FindVisibleElement(name);
    if (!centre) {
        return Fail(
            engine::Error{fmt::format("no visible element \"{}\" to tap", name), _script.Where(line)});
    }
    const PanelPoint size = _host.PanelSize();
    // Written as a negated "inside" test so that a NaN coordinate is refused too. The far edges
    // are outside: on a panel 400 wide, 399.5 passes and 400 does not.
    if (!(centre->x >= 0 && centre->y >= 0 && centre->x < size.x && centre->y < size.y)) {
        return Fail(engine::Error{fmt::format("the centre of \"{}\" ({:.0f}, {:.0f}) lies off the panel",
                                              name, centre->x, centre->y),
                                  _script.Where(line)});
    }
    _progress.at = *centre;
    return std::nullopt;
}

ScriptPlayer::Outcome ScriptPlayer::Tap(PanelPoint at)
{
    PanelPoint screen = _host.PanelToScreen(at);
    if (_progress.frame == 0) {
        _host.input().FingerDown(0, screen.x, screen.y);
        return Outcome::Busy;
    }
    _host.input().FingerUp(0, screen.x, screen.y);
    return Outcome::Consumed;
}

// Fingers 0..count-1 go down at `from`, move each frame towards `to` over `duration` seconds,
// and lift at `to` in the frame after they got there.
ScriptPlayer::Outcome ScriptPlayer::Fingers(const PanelPoint* from, const PanelPoint* to, int count,
                                            double duration, double seconds)
{
    auto& input = _host.input();
    if (_progress.frame == 0) {
        for (int i = 0; i < count; ++i) {
            PanelPoint screen = _host.PanelToScreen(from[i]);
            input.FingerDown(i, screen.x, screen.y);
        }
        return Outcome::Busy;
    }
    // Checked before any move, so the lift gets a frame of its own after the one that reached the
    // end.
    if (_progress.arrived) {
        for (int i = 0; i < count; ++i) {
            PanelPoint screen = _host.PanelToScreen(to[i]);
            input.FingerUp(i, screen.x, screen.y);
        }
        return Outcome::Consumed;
    }
    // The frame of the touch down is not counted. A drag of 1 s with frames of 0.5 s goes down,
    // moves to the middle, moves to the end and lifts, four frames in all; one of 0 s takes three.
    _progress.elapsed += seconds;
    double t = duration > kTimeEpsilon ? std::min(1.0, _progress.elapsed / duration) : 1.0;
    // Setting t to exactly 1 makes the last move reach the end point even when the sum falls a
    // rounding error short of the duration.
    if (_progress.elapsed >= duration - kTimeEpsilon) {
        t = 1;
        _progress.arrived = true;
    }
    for (int i = 0; i < count; ++i) {
        PanelPoint at{float(from[i].x + (to[i].x - from[i].x) * t),
                      float(from[i].y + (to[i].y - from[i].y) * t)};
        PanelPoint screen = _host.PanelToScreen(at);
        input.FingerMove(i, screen.x, screen.y);
    }
    return Outcome::Busy;
}

}  // namespace garden
