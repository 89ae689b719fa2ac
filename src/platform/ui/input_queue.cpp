/*
 * Stores reported input as a list of changes and replays it at the start of a frame. The reporting
 * calls only append; BeginFrame first ages the touches of the last frame, then passes the changes
 * one by one to Apply, which sends keys, text and scrolling straight to the panel and the rest to
 * ApplyFinger. There the touch list is updated before the panel is told, so a pointer handler that
 * reads the touches already sees the new state.
 */
#include "platform/ui/input_queue.h"

#include <algorithm>

namespace ui {

using devices::Touch;
using devices::TouchPhase;

InputQueue::InputQueue(engine::Player& player, Panel& panel) : _panel(panel)
{
    player.Provide<devices::TouchInput>(this);
    player.AddFrameHook(engine::FramePhase::Input, [this] { BeginFrame(); });
}

void InputQueue::FingerDown(int id, float x, float y)
{
    _pending.push_back({Kind::Down, id, {x, y}});
}
void InputQueue::FingerMove(int id, float x, float y)
{
    _pending.push_back({Kind::Move, id, {x, y}});
}
void InputQueue::FingerUp(int id, float x, float y)
{
    _pending.push_back({Kind::Up, id, {x, y}});
}
void InputQueue::KeyDown(KeyCode keyCode)
{
    _pending.push_back({Kind::Key, static_cast<int>(keyCode)});
}
void InputQueue::TextInput(std::string_view text)
{
    _pending.push_back({Kind::Text, 0, {}, {}, std::string(text)});
}
void InputQueue::Scroll(float x, float y, float dx, float dy)
{
    _pending.push_back({Kind::Scroll, 0, {x, y}, {dx, dy}});
}

Touch InputQueue::GetTouch(int index) const
{
    return index >= 0 && index < touchCount() ? _touches[static_cast<size_t>(index)] : Touch{};
}

// The pointer holds only until a touch is added to or erased from the list.
Touch* InputQueue::Find(int id)
{
    auto it =
        std::find_if(_touches.begin(), _touches.end(), [id](const Touch& t) { return t.fingerId == id; });
    return it == _touches.end() ? nullptr : &*it;
}

void InputQueue::BeginFrame()
{
    // Ended touches must go before the phases are reset: once Stationary, they could not be told
    // from fingers still down.
    std::erase_if(_touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& touch : _touches) {
        touch.phase = TouchPhase::Stationary;
    }
    _wentDownOrUp.clear();
    size_t applied = 0;
    for (; applied < _pending.size(); ++applied) {
        const Change change = _pending[applied];  // a handler may report input meanwhile
        const bool downOrUp = change.kind == Kind::Down || change.kind == Kind::Up;
        // With down 0, up 0 and a key pending, this frame applies the down, finds finger 0 in the
        // list at the up and stops; the next frame applies the up and the key.
        if (downOrUp &&
            std::find(_wentDownOrUp.begin(), _wentDownOrUp.end(), change.id) != _wentDownOrUp.end()) {
            break;  // this and everything after it belong to the next frame
        }
        if (downOrUp) {
            _wentDownOrUp.push_back(change.id);
        }
        Apply(change);
    }
    _pending.erase(_pending.begin(), _pending.begin() + static_cast<std::ptrdiff_t>(applied));
}

void InputQueue::Apply(const Change& change)
{
    switch (change.kind) {
        case Kind::Key:
            _panel.KeyDown(static_cast<KeyCode>(change.id));
            return;
        case Kind::Text:
            _panel.TextInput(change.text);
            return;
        case Kind::Scroll:
            _panel.Wheel(_panel.ScreenTopLeftToPanel(change.screen), change.delta);
            return;
        default:
            ApplyFinger(change);
    }
}

void InputQueue::ApplyFinger(const Change& change)
{
    // Touches count y from the bottom: on a screen 800 high, a reported y of 100 becomes 700. The
    // panel converts the reported point itself.
    const Vec2 bottomLeft{change.screen.x, _panel.screenSize().y - change.screen.y};
    const Vec2 onPanel = _panel.ScreenTopLeftToPanel(change.screen);
    Touch* touch = Find(change.id);
    switch (change.kind) {
        case Kind::Down:
            if (touch) {
                return;  // a finger cannot go down twice
            }
            _touches.push_back({change.id, bottomLeft.x, bottomLeft.y, TouchPhase::Began});
            _panel.PointerDown(change.id, onPanel);
            break;
        case Kind::Move:
            // Moves of a finger that is not down, such as a mouse hovering, and moves to the same
            // place reach neither the touches nor the panel.
            if (!touch || touch->phase == TouchPhase::Ended ||
                (touch->x == bottomLeft.x && touch->y == bottomLeft.y)) {
                return;
            }
            touch->x = bottomLeft.x;
            touch->y = bottomLeft.y;
            // A finger that goes down and moves in one frame stays Began at its new position, so
            // the start of the touch is not lost.
            if (touch->phase != TouchPhase::Began) {
                touch->phase = TouchPhase::Moved;
            }
            _panel.PointerMove(change.id, onPanel);
            break;
        case Kind::Up:
            if (!touch || touch->phase == TouchPhase::Ended) {
                return;
            }
            touch->x = bottomLeft.x;
            touch->y = bottomLeft.y;
            touch->phase = TouchPhase::Ended;
            _panel.PointerUp(change.id, onPanel);
            break;
        default:
            break;
    }
}

}  // namespace ui
