#pragma once

#include "platform/ui/element.h"
#include "platform/ui/event.h"
#include "platform/ui/geometry.h"
#include "platform/ui/picture.h"
#include "platform/ui/scratch_vectors.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class LayoutEngine;

// Measures text for layout (the renderer's fonts; a fixed-width stand-in in tests).
class TextMeasurer
{
public:
    virtual ~TextMeasurer() = default;
    // The size of `text` (UTF-8) at `fontSize` pixels: lines break at '\n' and, when `wrap`,
    // wherever the next word would pass `maxWidth` (infinite when unbounded).
    virtual Vec2 Measure(std::string_view text, float fontSize, bool wrap, float maxWidth) = 0;
};

// The deterministic measure used when no renderer is there: every character (code point) is
// half the font size wide, a line is the font size high; wrapping breaks at spaces (a word wider
// than the line stays whole on its own line).
class FixedWidthTextMeasurer : public TextMeasurer
{
public:
    Vec2 Measure(std::string_view text, float fontSize, bool wrap, float maxWidth) override;
};

// Whose panel this is: the running app's, or an editing tool's. Controls may behave differently.
enum class PanelContext
{
    Player,
    Editor
};

// The root of a screen's UI in panel pixels (origin top-left): the screen's shape with its short
// side 1080 panel pixels, scaled to fill the screen. A 9:16 portrait screen has the phone's
// 1080 x 1920 panel, a 1920 x 1080 screen a 1920 x 1080 one. It lays out its tree once per frame
// when something changed, picks elements under points and dispatches input: pointer events,
// keys and text to the focused element, navigation submit. Main thread only.
class Panel
{
public:
    static constexpr float kShortSide = 1080;
    // The portrait phone's panel, until a screen is set.
    static constexpr float kWidth = 1080;
    static constexpr float kHeight = 1920;
    // The root's class while the panel is wider than tall: screens lay out for it in their sheets.
    static constexpr const char* kWideClass = "panel--wide";

    explicit Panel(PanelContext context = PanelContext::Player);
    ~Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    PanelContext contextType() const { return _context; }
    // The root of the tree; it fills the panel. Valid while the panel lives.
    Element& visualTree() { return *_root; }
    const Element& visualTree() const { return *_root; }
    Vec2 size() const { return _size; }

    // ---- Screen ----
    // The panel's size on a screen of `width` x `height` pixels: its shape, short side 1080.
    static Vec2 SizeFor(int width, int height);
    // The screen in pixels: the panel takes its shape (a screen without area keeps the last one)
    // and is scaled by the screen's short side / 1080.
    void SetScreenSize(int width, int height);
    Vec2 screenSize() const { return _screen; }
    float scaleFactor() const { return _scale; }
    // Screen pixels of the panel's top-left corner, from the screen's top-left.
    Vec2 screenOffset() const { return _offset; }
    // Screen pixels with the origin at the bottom-left (as touches come) to panel pixels.
    Vec2 ScreenToPanel(Vec2 screenBottomLeft) const;
    // Screen pixels with the origin at the top-left (already flipped) to panel pixels.
    Vec2 ScreenTopLeftToPanel(Vec2 screenTopLeft) const;
    // Panel pixels to screen pixels with the origin at the bottom-left / top-left.
    Vec2 PanelToScreen(Vec2 panelPoint) const;
    Vec2 PanelToScreenTopLeft(Vec2 panelPoint) const;

    // ---- Hooks (not owned; valid until replaced) ----
    // Null restores the fixed-width measure.
    void SetTextMeasurer(TextMeasurer* measurer);
    TextMeasurer& textMeasurer() { return *_measurer; }
    // Null: picture sizes stay unknown.
    void SetPictureSource(PictureSource* source);
    // The picture at a resource path with its size, or an empty picture when there is none;
    // asked of the source once per path. Valid until the picture source changes.
    const Picture& LoadPicture(const std::string& path);
    // Lets the picture source start loading the pictures a sheet names that are not loaded yet.
    void PrefetchPictures(const StyleSheet& sheet);
    void PrefetchPicture(const std::string& path);

    // ---- Layout ----
    bool layoutDirty() const { return _layoutDirty; }
    // The next pass lays out the whole tree again, not only what changed.
    void SetLayoutDirty()
    {
        _layoutDirty = true;
        _layoutEverything = true;
    }
    // Lays the tree out when something changed since the last pass, then sends the
    // geometry-changed events. The player's layout hook calls it once per frame.
    void UpdateLayout();
    // Layout passes run so far.
    int layoutPasses() const { return _layoutPasses; }
    // Geometry inside `container` changed where picking sees it: a child's box (a layout pass
    // moved it), transform, display or overflow, or the children themselves. The pick indexes of
    // the container and of its ancestors are stale; those of other elements hold. Null: the
    // root's own box. `moved`: the change is that child's own transform (its bound then moves in
    // the container's ChildBounds).
    void GeometryChangedIn(const Element* container, const Element* moved = nullptr);
    // The child bounds of `element` were built: they are kept current from now on.
    void WatchChildBounds(const Element& element) const;

    // ---- Drawing ----
    // Counts the changes that can show on the screen: of the tree, a style, a text, a picture,
    // the caret, the focus, the screen. Changes inside a subtree that is not displayed (display
    // none) do not count. A frame drawn at this count needs no drawing again.
    // Changes that come before anybody read the count again count as one (the map's pins all
    // scaled in one frame cost one look up the tree, not one each).
    std::uint64_t revision() const
    {
        _revisionRead = true;
        return _revision;
    }
    // Something at `element` changed that shows unless it or an ancestor is not displayed; null
    // for the panel itself.
    void NoteChange(const Element* element)
    {
        if (_revisionRead) {
            NoteChangeAt(element);
        }
    }

    // ---- Picking ----
    // The topmost element under a panel point that can be picked: displayed, visible, picking
    // mode Position, not clipped away by an ancestor with overflow hidden. Null for none.
    Element* Pick(Vec2 panelPoint);
    // Pick indexes built so far (one is built for many children once their geometry held still
    // for a few picks).
    int pickGridBuilds() const { return _pickGridBuilds; }

    // ---- Touch slop ----
    // How far a pressed pointer may travel from its press and still be a tap: 8 device-independent
    // pixels, at the 2.625 panel pixels per dp of a phone whose 1080 pixels are 411 dp.
    static constexpr float kTouchSlopDp = 8;
    static constexpr float kPixelsPerDp = 2.625f;
    float touchSlop() const { return _touchSlop; }
    // In panel pixels.
    void SetTouchSlop(float panelPixels) { _touchSlop = panelPixels; }

    // ---- Input: dispatched at once ----
    // A pointer's events go to the element holding its capture, else to the element picked under
    // it. When that target changes: pointer out to the old one (bubbling), pointer leave to it
    // and the ancestors that no longer hold the pointer, pointer enter to those that now do. A
    // press moves the focus to the nearest focusable element around its target (or away).
    // A pressed pointer that travels beyond the touch slop from its press is a drag from then on:
    // it clicks nothing, and a capture taken before (a control that took the press) ends. The move
    // that makes it a drag goes to the element pressed (wherever the pointer is by then), so the
    // manipulators around the press see it. Manipulators (a map,
    // a drawer, a strip) take the pointer only once it is a drag (IsDrag) and measure from the
    // press, as if they had held it from there. After the up's dispatch the capture ends; a click
    // goes to the pressed element when the pointer stayed within the slop, the release is over it
    // (or inside it) and nothing outside it took the pointer meanwhile; then the pointer is gone
    // (out and leave).
    void PointerDown(int pointerId, Vec2 panelPoint);
    void PointerMove(int pointerId, Vec2 panelPoint);
    void PointerUp(int pointerId, Vec2 panelPoint);
    // The pointer left the panel or was cancelled: out to the element it was over; its capture
    // ends.
    void PointerOut(int pointerId);
    // The pointer is down and has travelled beyond the touch slop since its press.
    bool IsDrag(int pointerId) const;
    void Wheel(Vec2 panelPoint, Vec2 delta);
    // To the focused element, or the tree's root when nothing has focus. On a player panel,
    // Return and keypad Enter then also submit, and Escape goes back (unless a handler stopped
    // the key).
    void KeyDown(KeyCode keyCode);
    void TextInput(std::string_view text);
    // A navigation submit to the focused element, if any.
    void Submit();

    // ---- Back (a phone's back gesture; Escape) ----
    // The element's back action: it closes what the element shows, or goes back, and returns
    // whether there was anything to do. An empty action removes it. The panel keeps it while the
    // element lives; it counts while the element is on this panel and shown.
    using BackAction = std::function<bool()>;
    void SetBackAction(Element& element, BackAction action);
    // Runs the back action of the topmost shown element that has one (in drawing order: later
    // siblings and descendants are above); one that had nothing to do passes on to the next one
    // below. False when none took it.
    bool Back();

    // ---- Focus and capture ----
    Element* focusedElement() const { return _focused.get(); }
    // Null for none.
    Element* capturingElement(int pointerId) const;

private:
    friend class Element;

    // Picks in `element` at a point of its parent's space: children from the topmost down.
    Element* PickIn(Element& element, Vec2 parentPoint);

    // What the panel knows of a pointer from its first event (or capture) to its up or out.
    struct PointerState
    {
        ElementRef capture;
        ElementRef over;         // the target of its last event, for pointer out
        ElementRef pressed;      // where it went down, for click
        ElementRef pressTarget;  // where it went down
        Vec2 position;
        Vec2 pressPosition;
        bool down = false;
        bool dragging = false;  // travelled beyond the touch slop since its press
    };

    PointerState& StateOf(int pointerId) { return _pointers[pointerId]; }
    Element* TargetOf(int pointerId, Vec2 point);
    void MoveOver(int pointerId, Element* now, Vec2 point);
    // A pressed pointer beyond the slop becomes a drag: no click, the pressed control lets go.
    // True when this point made it a drag.
    bool BeginDragBeyondSlop(PointerState& state, Vec2 point);
    void FocusOn(Element* element);
    void SetCapture(int pointerId, Element* element);
    void ElementLeaving(Element& element);
    void UpdateScreenMapping();
    void NoteChangeAt(const Element* element);
    void CountChange()
    {
        ++_revision;
        _revisionRead = false;
    }

    PanelContext _context;
    Vec2 _size;
    std::unique_ptr<Element> _root;
    Vec2 _screen{kWidth, kHeight};
    float _scale = 1;
    Vec2 _offset;

    FixedWidthTextMeasurer _fixedMeasurer;
    TextMeasurer* _measurer = &_fixedMeasurer;
    PictureSource* _pictures = nullptr;
    std::map<std::string, Picture, std::less<>> _pictureCache;

    float _touchSlop = kTouchSlopDp * kPixelsPerDp;

    bool _layoutDirty = true;
    bool _layoutEverything = true;
    int _layoutPasses = 0;
    std::vector<ElementRef> _pickGridHolders;  // elements with a pick index, current or stale
    // Whether an index is current or has counted picks: most geometry changes come in runs (every
    // pin of a pinch frame), and only the first after a pick has an index to tell.
    bool _pickGridsWatching = false;
    mutable std::vector<ElementRef> _currentChildBounds;  // elements whose child bounds may be current
    int _pickGridBuilds = 0;
    std::uint64_t _revision = 1;
    mutable bool _revisionRead = true;  // since its last change

    std::unique_ptr<LayoutEngine> _layoutEngine;
    std::map<int, PointerState> _pointers;  // nodes stay put while handlers add or drop others
    ScratchVectors<ElementRef> _chains;     // the elements a pointer leaves and enters
    std::vector<std::pair<ElementRef, BackAction>> _backActions;
    ElementRef _focused;
};

}  // namespace ui
