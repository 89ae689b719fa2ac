/*
 * Queues finger reports and applies them at the input phase of a frame, so that the touches hold
 * still between frames. Applying a report updates the touch list, which is read through GetTouch,
 * and then passes the pointer event to the panel.
 */
#include "platform/ui/touch_screen.h"

#include <algorithm>

namespace ui {

using devices::Touch;
using devices::TouchPhase;

TouchScreen::TouchScreen(engine::Player& player, Panel& panel) : _panel(panel)
{
    player.Provide<devices::TouchInput>(this);
    // The hook keeps `this`, so the object must stay in place as long as the player runs it.
    player.AddFrameHook(engine::FramePhase::Input, [this] { BeginFrame(); });
}

void TouchScreen::FingerDown(int id, float x, float y)
{
    _pending.push_back({Kind::Down, id, {x, y}});
}
void TouchScreen::FingerMove(int id, float x, float y)
{
    _pending.push_back({Kind::Move, id, {x, y}});
}
void TouchScreen::FingerUp(int id, float x, float y)
{
    _pending.push_back({Kind::Up, id, {x, y}});
}

Touch TouchScreen::GetTouch(int index) const
{
    return index >= 0 && index < touchCount() ? _touches[static_cast<size_t>(index)] : Touch{};
}

Touch* TouchScreen::Find(int id)
{
    auto it =
        std::find_if(_touches.begin(), _touches.end(), [id](const Touch& t) { return t.fingerId == id; });
    return it == _touches.end() ? nullptr : &*it;
}

void TouchScreen::BeginFrame()
{
    // Ended touches stay readable for one frame and leave at the start of the next.
    std::erase_if(_touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& touch : _touches) {
        touch.phase = TouchPhase::Stationary;
    }
    _wentDownOrUp.clear();
    size_t applied = 0;
    for (; applied < _pending.size(); ++applied) {
        const Change change = _pending[applied];  // a handler may report fingers meanwhile
        const bool downOrUp = change.kind != Kind::Move;
        // A finger goes down or up at most once a frame, so a quick tap shows Began in one frame
        // and Ended in the next. An up followed by a down waits as well, until the ended touch is
        // gone and the id is free. Later reports of other fingers wait too, which keeps the order.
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

void TouchScreen::Apply(const Change& change)
{
    // Reports count y from the top, touches from the bottom: on a screen 1080 high, 100 becomes
    // 980.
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
            // A report of the same place is dropped, so a resting finger stays Stationary.
            if (!touch || touch->phase == TouchPhase::Ended ||
                (touch->x == bottomLeft.x && touch->y == bottomLeft.y)) {
                return;
            }
            touch->x = bottomLeft.x;
            touch->y = bottomLeft.y;
            // Began outlasts a move in the same frame, or readers would miss the start.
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
            // Set before the panel is told, so that handlers already see the touch as ended.
            touch->phase = TouchPhase::Ended;
            _panel.PointerUp(change.id, onPanel);
            break;
    }
}

}  // namespace ui
