/*
 * Turns pointer, key and text input into events on a tree of elements, and keeps that tree laid
 * out and mapped to the screen. Pointer calls take panel points: each finds its target by capture
 * or by PickIn, reports a change of the element under the pointer through MoveOver, then
 * dispatches its own event. A pointer's state stays in _pointers until PointerOut erases it, which
 * PointerUp calls at its end. UpdateLayout runs a pass only when _layoutDirty is set, then sends
 * the geometry events. Handlers run in the midst of these methods and may change tree, focus and
 * pointers, hence the ElementRefs and repeated lookups.
 */
#include "platform/ui/panel.h"

#include "platform/ui/utf8.h"

#include "platform/ui/child_bounds.h"
#include "platform/ui/event_dispatcher.h"
#include "platform/ui/layout_engine.h"
#include "platform/ui/pick_grid.h"
#include "platform/ui/style_sheet.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ui {
namespace {

// The panel's root fills it and is never picked itself.
class PanelRoot : public Element
{
public:
    PanelRoot() : Element("PanelRoot") { SetPickingMode(PickingMode::Ignore); }
};

}  // namespace

// Takes each code point as half a font size wide and each line as one font size high. With font
// size 20 and a width of 40, "ab cd" wraps: "ab" takes 20, and adding a space and "cd" would make
// 50, so the result is 20 wide and 40 high.
Vec2 FixedWidthTextMeasurer::Measure(std::string_view text, float fontSize, bool wrap, float maxWidth)
{
    const float advance = fontSize / 2;
    float widest = 0;
    int lines = 0;
    auto addLine = [&](float width) {
        widest = std::max(widest, width);
        ++lines;
    };
    size_t start = 0;
    // Runs once per line, the last one ending at npos. Empty text therefore still counts as one
    // line, and a trailing newline adds an empty one.
    while (true) {
        const size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        if (!wrap || !std::isfinite(maxWidth)) {
            addLine(utf8::CodePoints(line) * advance);
        } else {
            // Greedy: words join the line while they fit; a word too wide stays whole.
            float width = 0;
            bool empty = true;
            size_t at = 0;
            // The bound includes line.size(), so a line ending in a space yields one more, empty
            // word, and the trailing space counts in the width.
            while (at <= line.size()) {
                size_t space = line.find(' ', at);
                const float word =
                    utf8::CodePoints(line.substr(at, space == line.npos ? line.npos : space - at)) * advance;
                // The space before a word counts only when the word joins others: a break drops
                // it, and a line's first word is accepted whatever its width.
                if (!empty && width + advance + word > maxWidth) {
                    addLine(width);
                    width = 0;
                    empty = true;
                }
                width += (empty ? 0 : advance) + word;
                empty = false;
                if (space == line.npos) {
                    break;
                }
                at = space + 1;
            }
            addLine(width);
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return {widest, lines * fontSize};
}

Panel::Panel(PanelContext context)
    : _context(context),
      _size{kWidth, kHeight},
      _root(std::make_unique<PanelRoot>()),
      _layoutEngine(std::make_unique<LayoutEngine>())
{
    // From here on the root's elements can reach the panel, so the members they may call on are
    // set up in the initializer list before this.
    _root->SetPanel(this);
    UpdateScreenMapping();
}

Panel::~Panel()
{
    // Elements still in the tree must not call back into a panel that is going away.
    _root->SetPanel(nullptr);
}

// ---- Screen ----

Vec2 Panel::SizeFor(int width, int height)
{
    // The shorter side becomes kShortSide and the longer keeps the proportion: 1000 x 2000 gives
    // kShortSide by twice kShortSide. Both arguments have to be positive, since each may be the
    // divisor.
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    return w < h ? Vec2{kShortSide, kShortSide * h / w} : Vec2{kShortSide * w / h, kShortSide};
}

void Panel::SetScreenSize(int width, int height)
{
    const Vec2 screen{static_cast<float>(width), static_cast<float>(height)};
    if (screen != _screen) {
        CountChange();
    }
    _screen = screen;
    // A screen with an empty side keeps the last panel size, as SizeFor would divide by zero.
    if (width > 0 && height > 0) {
        if (const Vec2 size = SizeFor(width, height); size != _size) {
            _size = size;
            _root->EnableClass(kWideClass, _size.x > _size.y);
            _layoutDirty = true;
        }
    }
    // Needed even when the panel size stays: going from 1000 x 2000 to 500 x 1000 keeps the
    // proportion and so changes only the scale.
    UpdateScreenMapping();
}

void Panel::UpdateScreenMapping()
{
    // The smaller ratio lets the whole panel fit, and the offset centres it on the other axis. A
    // 100 x 100 panel on a 200 x 100 screen gets scale 1 and offset (50, 0).
    _scale = std::min(_screen.x / _size.x, _screen.y / _size.y);
    // Written as a negation so that NaN is caught along with zero. ScreenTopLeftToPanel divides by
    // the scale.
    if (!(_scale > 0)) {
        _scale = 1;
    }
    _offset = {(_screen.x - _size.x * _scale) / 2, (_screen.y - _size.y * _scale) / 2};
}

// Flips y, as the panel counts from the top: on a screen 100 high, a y of 10 from the bottom is 90
// from the top.
Vec2 Panel::ScreenToPanel(Vec2 screenBottomLeft) const
{
    return ScreenTopLeftToPanel({screenBottomLeft.x, _screen.y - screenBottomLeft.y});
}

Vec2 Panel::ScreenTopLeftToPanel(Vec2 screenTopLeft) const
{
    return (screenTopLeft - _offset) / _scale;
}

Vec2 Panel::PanelToScreen(Vec2 panelPoint) const
{
    const Vec2 topLeft = PanelToScreenTopLeft(panelPoint);
    return {topLeft.x, _screen.y - topLeft.y};
}

Vec2 Panel::PanelToScreenTopLeft(Vec2 panelPoint) const
{
    return panelPoint * _scale + _offset;
}

// ---- Hooks ----

void Panel::SetTextMeasurer(TextMeasurer* measurer)
{
    // Null goes back to the fixed measurer, so the pointer set here is never null.
    _measurer = measurer ? measurer : &_fixedMeasurer;
    SetLayoutDirty();  // every text measures anew
    CountChange();
}

void Panel::SetPictureSource(PictureSource* source)
{
    _pictures = source;
    // Cached entries came from the old source, or from none at all. Clearing ends every reference
    // LoadPicture gave out from the cache.
    _pictureCache.clear();
    _root->MarkSubtreeStyleDirty();  // pictures already in styles are looked up again
}

// Asks the source once per path and keeps whatever it answers, so a path is not looked up again
// until SetPictureSource clears the cache. Without a source, a Picture made from the path alone is
// cached the same way.
const Picture& Panel::LoadPicture(const std::string& path)
{
    static const Picture none;
    if (path.empty()) {
        return none;
    }
    auto it = _pictureCache.find(path);
    if (it == _pictureCache.end()) {
        it = _pictureCache.emplace(path, _pictures ? _pictures->Find(path) : Picture(path)).first;
    }
    return it->second;
}

void Panel::PrefetchPictures(const StyleSheet& sheet)
{
    for (const std::string& path : sheet.pictures()) {
        PrefetchPicture(path);
    }
}

void Panel::PrefetchPicture(const std::string& path)
{
    // A path already in the cache has had its lookup, so there is nothing left to fetch ahead.
    if (_pictures && !_pictureCache.count(path)) {
        _pictures->Prefetch(path);
    }
}

// ---- Layout ----

void Panel::UpdateLayout()
{
    if (!_layoutDirty) {
        return;
    }
    // Cleared first: a geometry handler that changes the tree asks for the next pass.
    _layoutDirty = false;
    // The pass number grows with each run, so measures cached in elements by an earlier pass no
    // longer count. The request to lay out everything is taken and reset before the engine starts,
    // so one made by a handler is kept for the next pass.
    const LayoutEngine::Changes changes = _layoutEngine->Run(
        *_root, _size, static_cast<std::uint32_t>(++_layoutPasses), std::exchange(_layoutEverything, false));
    for (const auto& change : *changes) {
        // An earlier handler in this loop may have destroyed the element. The event carries the
        // rectangle as it stands at dispatch.
        if (Element* element = change.element.get()) {
            GeometryChangedEvent event(change.oldRect, element->layout());
            EventDispatcher::Dispatch(event, *element);
        }
    }
}

// ---- Drawing ----

// Changes before the count is read again count as one.
void Panel::NoteChangeAt(const Element* element)
{
    // A change inside a subtree with display none is not seen, so it is not counted. A null
    // element skips the walk and always counts.
    for (const Element* e = element; e; e = e->parent()) {
        if (e->computedStyle().display == Display::None) {
            return;
        }
    }
    CountChange();
}

// ---- Picking ----

void Panel::GeometryChangedIn(const Element* container, const Element* moved)
{
    if (!container) {
        return;
    }
    if (_pickGridsWatching) {
        // Few elements have an index (the map's pins); a change under none of them costs a walk up.
        _pickGridsWatching = false;
        std::erase_if(_pickGridHolders, [&](const ElementRef& ref) {
            Element* holder = ref.get();
            // Drops holders that were destroyed, went to another panel or no longer have a grid.
            if (!holder || holder->_panel != this || !holder->_pickGrid) {
                return true;
            }
            PickGrid& grid = *holder->_pickGrid;
            // A change deep in the tree can alter what the grids of all holders around it
            // recorded, while grids elsewhere stay valid.
            if (holder == container || holder->Contains(container)) {
                grid.Invalidate();
            }
            _pickGridsWatching = _pickGridsWatching || grid.Watching();
            return false;
        });
    }
    std::erase_if(_currentChildBounds, [&](const ElementRef& ref) {
        Element* holder = ref.get();
        if (!holder || holder->_panel != this || !holder->_childBounds ||
            !holder->_childBounds->IsCurrent()) {
            return true;
        }
        // When a single child moved, its direct container may be able to adjust its bounds in
        // place and stay on the list. Otherwise it falls through to being invalidated.
        if (moved && holder == container && holder->_childBounds->Follow(*holder, *moved)) {
            return false;
        }
        if (!holder->Contains(container)) {
            return false;
        }
        // Invalidating and leaving the list go together: the list names elements whose bounds are
        // current, and WatchChildBounds adds them back.
        holder->_childBounds->Invalidate();
        return true;
    });
}

void Panel::WatchChildBounds(const Element& element) const
{
    // Keeps an element on the list once, however often it is watched.
    if (std::find(_currentChildBounds.begin(), _currentChildBounds.end(), &element) ==
        _currentChildBounds.end()) {
        _currentChildBounds.emplace_back(const_cast<Element*>(&element));
    }
}

Element* Panel::Pick(Vec2 panelPoint)
{
    return PickIn(*_root, panelPoint);
}

// Walks depth first, children before the element itself, and returns the first hit or null. The
// point comes in the parent's space; a subtree with display none is skipped whole.
Element* Panel::PickIn(Element& element, Vec2 parentPoint)
{
    const ComputedStyle& s = element.computedStyle();
    if (s.display == Display::None) {
        return nullptr;
    }
    // Inverting the element's own transform brings the point into its local space, which is the
    // parent space for its children in the recursion.
    const Vec2 local = element.LocalToParent().Inverse().Apply(parentPoint);
    if (s.overflow == Overflow::Hidden) {
        const Rect& box = element.layout();
        // The padding box in local coordinates: a box 100 wide with side borders of 2 gives x 2
        // and width 96. Children showing beyond it are cut off, so they must not be hit there.
        const Rect padding{s.borderLeftWidth, s.borderTopWidth,
                           box.width - s.borderLeftWidth - s.borderRightWidth,
                           box.height - s.borderTopWidth - s.borderBottomWidth};
        if (!padding.Contains(local)) {
            return nullptr;
        }
    }
    // The top child is above its siblings: it is tried first, and skipped below.
    Element* top = element.topChild();
    Element* hit = top ? PickIn(*top, local) : nullptr;
    if (hit) {
        return hit;
    }
    PickGrid* grid = nullptr;
    if (element.hierarchyChildCount() >= PickGrid::kMinChildren) {
        // Many children (the map's pins): once the geometry holds still, only those whose bounds
        // hold the point are walked.
        if (!element._pickGrid) {
            element._pickGrid = std::make_unique<PickGrid>();
            // The element may still be listed from an earlier grid, and a second entry would make
            // each geometry change visit it twice.
            if (std::find(_pickGridHolders.begin(), _pickGridHolders.end(), &element) ==
                _pickGridHolders.end()) {
                _pickGridHolders.emplace_back(&element);
            }
        }
        grid = element._pickGrid.get();
        if (!grid->IsCurrent() && grid->WorthBuilding()) {
            grid->Build(element);
            ++_pickGridBuilds;
        }
        // Set on every pick that uses a grid, built or not, so that GeometryChangedIn visits the
        // holders again. Without it a later change would not reach this grid.
        _pickGridsWatching = true;
    }
    if (grid && grid->IsCurrent()) {
        // Each call overwrites hit, so the visit has to end at the first true, and candidates have
        // to come last child first to agree with the plain loop below.
        grid->VisitCandidates(local, [&](int index) {
            Element* child = element.HierarchyChildAt(index);
            hit = child != top ? PickIn(*child, local) : nullptr;
            return hit != nullptr;
        });
    } else {
        // Backwards, because later siblings are drawn over earlier ones.
        for (int i = element.hierarchyChildCount() - 1; i >= 0 && !hit; --i) {
            if (Element* child = element.HierarchyChildAt(i); child != top) {
                hit = PickIn(*child, local);
            }
        }
    }
    if (hit) {
        return hit;
    }
    // Tested only now, after the children: an element that is invisible or ignores picking can
    // still have children that are hit.
    const bool pickable =
        s.visibility == Visibility::Visible && element.pickingMode() == PickingMode::Position;
    return pickable && element.ContainsPoint(local) ? &element : nullptr;
}

// ---- Pointers ----

Element* Panel::TargetOf(int pointerId, Vec2 point)
{
    auto it = _pointers.find(pointerId);
    if (it != _pointers.end()) {
        // A capture wins wherever the point is, but only while the captured element is alive and
        // in this panel.
        if (Element* captured = it->second.capture.get(); captured && captured->panel() == this) {
            return captured;
        }
    }
    return Pick(point);
}

void Panel::MoveOver(int pointerId, Element* now, Vec2 point)
{
    PointerState& state = StateOf(pointerId);
    // Stored even if the element under the pointer stays the same, since PointerOut sends its
    // events with this position.
    state.position = point;
    Element* before = state.over.get();
    if (before == now) {
        return;
    }
    // Updated before any event goes out, so a handler that moves the pointer again starts from the
    // new element. For a move from B to its sibling C in A, B gets out and leave, C gets enter,
    // and A gets neither leave nor enter.
    state.over = now;
    // Both chains are taken before any handler runs: leaving from the inside out, entering from
    // the outside in, each up to the nearest element that holds both places.
    const auto leaving = _chains.Borrow();
    for (Element* e = before; e && !e->Contains(now); e = e->parent()) {
        leaving->emplace_back(e);
    }
    const auto entering = _chains.Borrow();
    for (Element* e = now; e && !e->Contains(before); e = e->parent()) {
        entering->emplace_back(e);
    }
    auto send = [&](auto event, const ElementRef& ref) {
        // Checked for each event, because the handler of an earlier one may have destroyed the
        // element or taken it out of the panel.
        if (Element* e = ref.get(); e && e->panel() == this) {
            EventDispatcher::Dispatch(event, *e);
        }
    };
    if (before) {
        send(PointerOutEvent(pointerId, point), ElementRef(before));
    }
    for (const ElementRef& ref : *leaving) {
        send(PointerLeaveEvent(pointerId, point), ref);
    }
    // The chain was gathered from the inside out, so it is walked in reverse to enter the
    // outermost element first.
    for (auto it = entering->rbegin(); it != entering->rend(); ++it) {
        send(PointerEnterEvent(pointerId, point), *it);
    }
}

void Panel::PointerDown(int pointerId, Vec2 panelPoint)
{
    Element* target = TargetOf(pointerId, panelPoint);
    MoveOver(pointerId, target, panelPoint);
    // Looked up after MoveOver, whose handlers may have changed the pointers.
    PointerState& state = StateOf(pointerId);
    // Two records of the press: pressed is the candidate for a click and is dropped by a drag or a
    // foreign capture, while pressTarget stays to receive the move that begins the drag.
    state.pressed = target;
    state.pressTarget = target;
    state.pressPosition = panelPoint;
    state.down = true;
    state.dragging = false;
    if (!target) {
        FocusOn(nullptr);
        return;
    }
    // The handler may destroy the target. The reference then gives null, and the focus is cleared.
    const ElementRef pressed(target);
    PointerDownEvent event(pointerId, panelPoint);
    EventDispatcher::Dispatch(event, *target);
    // The press moves the focus to the nearest focusable element around the target, or away.
    Element* focus = pressed.get();
    while (focus && !focus->focusable()) {
        focus = focus->parent();
    }
    FocusOn(focus);
}

void Panel::PointerMove(int pointerId, Vec2 panelPoint)
{
    Element* pressed = nullptr;
    // The one move that passes the slop goes to the element the press began on, even if the
    // pointer is already over another. Later moves go to TargetOf's answer again.
    if (auto it = _pointers.find(pointerId);
        it != _pointers.end() && BeginDragBeyondSlop(it->second, panelPoint)) {
        pressed = it->second.pressTarget.get();
    }
    Element* target = TargetOf(pointerId, panelPoint);
    MoveOver(pointerId, target, panelPoint);
    if (pressed && pressed->panel() == this) {
        target = pressed;
    }
    if (target) {
        PointerMoveEvent event(pointerId, panelPoint);
        EventDispatcher::Dispatch(event, *target);
    }
}

// Returns true once per press, on the first point farther than the slop; a distance equal to it is
// no drag yet. With a slop of 10, a move by (6, 8) is exactly 10 and does nothing, while (6, 9)
// starts the drag. Dropping pressed rules out the click, and dropping the capture makes TargetOf
// pick by position.
bool Panel::BeginDragBeyondSlop(PointerState& state, Vec2 point)
{
    if (!state.down || state.dragging || (point - state.pressPosition).Length() <= _touchSlop) {
        return false;
    }
    state.dragging = true;
    state.pressed = nullptr;
    state.capture = nullptr;
    return true;
}

// Still answers during the handlers of PointerUpEvent, as PointerUp erases the state only after
// them.
bool Panel::IsDrag(int pointerId) const
{
    auto it = _pointers.find(pointerId);
    return it != _pointers.end() && it->second.dragging;
}

void Panel::PointerUp(int pointerId, Vec2 panelPoint)
{
    if (auto it = _pointers.find(pointerId); it != _pointers.end()) {
        // The release itself may be the first point beyond the slop; without this check, such a
        // press would still end in a click.
        BeginDragBeyondSlop(it->second, panelPoint);
    }
    Element* target = TargetOf(pointerId, panelPoint);
    MoveOver(pointerId, target, panelPoint);
    if (target) {
        PointerUpEvent event(pointerId, panelPoint);
        EventDispatcher::Dispatch(event, *target);
    }
    // The capture ends with the press; a click needs the release over the pressed element.
    StateOf(pointerId).capture = nullptr;
    if (Element* pressed = StateOf(pointerId).pressed.get(); pressed && pressed->panel() == this) {
        // Uses Pick, not TargetOf, because the click depends on what really lies under the
        // pointer. Releasing over a descendant of the pressed element counts, and the click still
        // goes to the pressed element.
        if (Element* under = Pick(panelPoint); under && pressed->Contains(under)) {
            ClickEvent click(pointerId, panelPoint);
            EventDispatcher::Dispatch(click, *pressed);
        }
    }
    // Forgets the pointer after every release, so whatever it was over gets its out and leave
    // events too.
    PointerOut(pointerId);
}

void Panel::PointerOut(int pointerId)
{
    if (_pointers.count(pointerId)) {
        // The leave events come first, while the state with its last position still exists. The
        // erase goes by id, since handlers may have changed the map.
        MoveOver(pointerId, nullptr, _pointers[pointerId].position);
        _pointers.erase(pointerId);
    }
}

void Panel::Wheel(Vec2 panelPoint, Vec2 delta)
{
    // A capture does not redirect the wheel: it goes to what lies under the point.
    if (Element* target = Pick(panelPoint)) {
        WheelEvent event(panelPoint, delta);
        EventDispatcher::Dispatch(event, *target);
    }
}

// ---- Keys and focus ----

void Panel::KeyDown(KeyCode keyCode)
{
    // Without a focus the root receives the key, so handlers there still hear it.
    Element* target = _focused.get() ? _focused.get() : _root.get();
    KeyDownEvent event(keyCode);
    EventDispatcher::Dispatch(event, *target);
    // A handler that stops propagation keeps Escape for itself. The Return keys below submit
    // regardless of that.
    if (_context == PanelContext::Player && keyCode == KeyCode::Escape && !event.isPropagationStopped()) {
        Back();
    }
    // The running app's navigation submits with the Return keys.
    if (_context == PanelContext::Player && (keyCode == KeyCode::Return || keyCode == KeyCode::KeypadEnter)) {
        // Submit reads the focus anew, so a key handler that moved it decides who gets the submit
        // event.
        Submit();
    }
}

void Panel::TextInput(std::string_view text)
{
    Element* target = _focused.get() ? _focused.get() : _root.get();
    TextInputEvent event{std::string(text)};
    EventDispatcher::Dispatch(event, *target);
}

void Panel::Submit()
{
    // Unlike keys and text, a submit has no fallback to the root: without a focus nothing is sent.
    if (Element* target = _focused.get()) {
        NavigationSubmitEvent event;
        EventDispatcher::Dispatch(event, *target);
    }
}

// ---- Back ----

namespace {

// Where an element is drawn: the child indices from the root. A greater path is drawn later.
std::vector<int> DrawingPath(const Element& element)
{
    // Indices are gathered from the element upwards and then reversed. The first child of the
    // root's second child collects 0, 1 and gives {1, 0}, and the root itself gives an empty path.
    std::vector<int> path;
    for (const Element* e = &element; const Element* parent = e->parent(); e = parent) {
        int index = 0;
        while (parent->HierarchyChildAt(index) != e) {
            ++index;
        }
        path.push_back(index);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace

void Panel::SetBackAction(Element& element, BackAction action)
{
    // Removes the element's previous action, so it has at most one, and clears out entries of
    // destroyed elements. An empty action therefore just unregisters.
    std::erase_if(_backActions,
                  [&](const auto& entry) { return !entry.first.get() || entry.first.get() == &element; });
    if (action) {
        _backActions.emplace_back(&element, std::move(action));
    }
}

bool Panel::Back()
{
    std::vector<std::pair<std::vector<int>, BackAction>> shown;
    for (const auto& [ref, action] : _backActions) {
        // Actions of hidden or detached elements are passed over but stay registered for when they
        // show again.
        if (const Element* element = ref.get(); element && element->panel() == this && element->IsShown()) {
            shown.emplace_back(DrawingPath(*element), action);
        }
    }
    // Greatest path first. Vectors compare element by element and a prefix is smaller, so {2}
    // comes before {1, 0}, and {1, 0} before its parent {1}.
    std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Copies: an action may change the tree and the actions.
    for (const auto& [path, action] : shown) {
        // An action returning false passes the request on to the next one; the first true ends it.
        if (action()) {
            return true;
        }
    }
    return false;
}

void Panel::FocusOn(Element* element)
{
    // An element outside this panel counts as null, so asking to focus it clears the focus.
    if (element && element->panel() != this) {
        element = nullptr;
    }
    const ElementRef before = _focused;
    if (before.get() == element) {
        return;
    }
    // Set before the events, so handlers already see the new focus and may call FocusOn
    // themselves.
    _focused = element;
    CountChange();  // a field's caret shows with the focus
    const ElementRef now(element);
    if (Element* old = before.get(); old && old->panel() == this) {
        FocusOutEvent out(element);
        EventDispatcher::Dispatch(out, *old);
    }
    // A focus-out handler may have moved the focus elsewhere already.
    if (Element* gained = now.get(); gained && _focused.get() == gained) {
        FocusInEvent in(before.get());
        EventDispatcher::Dispatch(in, *gained);
    }
}

// ---- Capture ----

Element* Panel::capturingElement(int pointerId) const
{
    auto it = _pointers.find(pointerId);
    return it == _pointers.end() ? nullptr : it->second.capture.get();
}

void Panel::SetCapture(int pointerId, Element* element)
{
    // Capturing may be the first use of a pointer id, while releasing an unknown one does nothing.
    if (element) {
        PointerState& state = StateOf(pointerId);
        state.capture = element;
        // Taken by something outside the pressed element (a strip being dragged): no click.
        if (Element* pressed = state.pressed.get(); pressed && !pressed->Contains(element)) {
            state.pressed = nullptr;
        }
    } else if (auto it = _pointers.find(pointerId); it != _pointers.end()) {
        it->second.capture = nullptr;
    }
}

void Panel::ElementLeaving(Element& element)
{
    // Nothing of the panel keeps pointing into a subtree that leaves it.
    auto inside = [&](const ElementRef& ref) { return ref.get() && element.Contains(ref.get()); };
    // References are cleared silently: the leaving elements get no out, leave or focus-out event.
    // With pressed gone, the press can no longer end in a click.
    for (auto& [id, state] : _pointers) {
        for (ElementRef* ref : {&state.capture, &state.over, &state.pressed, &state.pressTarget}) {
            if (inside(*ref)) {
                *ref = nullptr;
            }
        }
    }
    if (inside(_focused)) {
        _focused = nullptr;
    }
}

}  // namespace ui
