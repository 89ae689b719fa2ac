#pragma once

#include "platform/ui/event.h"
#include "platform/ui/geometry.h"
#include "platform/ui/style.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace ui {

class ChildBounds;
class LivePicture;
class Panel;
class PickGrid;
class StyleSheet;

// What an element shows inside its padding box over its background, as a renderer needs it: a
// text run (with a caret), or a picture. Views into the element: valid until it changes.
struct ElementContent
{
    enum class Kind : std::uint8_t
    {
        None,
        Text,
        Picture
    };
    Kind kind = Kind::None;
    // Text: UTF-8, in the element's font size, colour, alignment and wrapping.
    std::string_view text;
    int caret = -1;  // Text: the caret stands before this code point; -1 for none
    // Picture: a live picture is drawn instead of `picture` while set.
    const Picture* picture = nullptr;
    const std::shared_ptr<const LivePicture>* livePicture = nullptr;
    ScaleMode scaleMode = ScaleMode::ScaleToFit;
    Color tint = Color::White();
    bool flipped = false;  // upside down
};

enum class PickingMode : std::uint8_t
{
    Position,  // the element can be the target of pointer events
    Ignore     // pointers go through it (its children can still be hit)
};

// Observes an element without owning it: get() is null once the element is destroyed.
class ElementRef
{
public:
    ElementRef() = default;
    ElementRef(Element* element);
    Element* get() const { return _life.expired() ? nullptr : _element; }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Element* element) const { return get() == element; }

private:
    Element* _element = nullptr;
    std::weak_ptr<void> _life;
};

// A range over children as plain pointers.
class ChildRange
{
public:
    using Base = std::vector<std::unique_ptr<Element>>::const_iterator;
    class Iterator
    {
    public:
        Iterator(Base it, Base end) : _it(it), _end(end) {}
        Element* operator*() const { return _it->get(); }
        inline Iterator& operator++();
        bool operator!=(const Iterator& other) const { return _it != other._it; }

    private:
        Base _it;
        Base _end;
    };
    ChildRange(Base begin, Base end) : _begin(begin), _end(end) {}
    Iterator begin() const { return Iterator(_begin, _end); }
    Iterator end() const { return Iterator(_end, _end); }

private:
    Base _begin;
    Base _end;
};

// A node of the UI tree. A parent owns its children: adding takes a unique_ptr and returns a
// plain pointer, valid until the child is removed or its parent is destroyed; removing gives the
// unique_ptr back. Main thread only.
//
// Children of a control may go to its content container (a scroll view's content); Add, Insert,
// Remove, childCount, ChildAt and Children work there. The Hierarchy* calls see the real
// children, internal parts of controls included; parent() is always the real parent.
class Element
{
public:
    Element();
    explicit Element(std::string name);
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    // The type name that documents and type selectors use ("VisualElement", "Button", ...).
    virtual std::string_view typeName() const { return "VisualElement"; }

    const std::string& name() const { return _name; }
    void SetName(std::string name);

    // ---- Style classes ----
    const std::vector<std::string>& classes() const { return _classes; }
    void AddClass(std::string_view className);
    void RemoveClass(std::string_view className);
    bool HasClass(std::string_view className) const;
    void ToggleClass(std::string_view className);
    // Adds the class when `enable`, removes it otherwise.
    void EnableClass(std::string_view className, bool enable);
    void ClearClasses();

    // ---- Style ----
    InlineStyle& style() { return _inline; }
    const InlineStyle& style() const { return _inline; }
    // The resolved value of every property: initial values, inherited ones, the matching rules of
    // the style sheets of this element and its ancestors (by specificity, then order), then the
    // inline style. Always current.
    const ComputedStyle& computedStyle() const
    {
        if (_styleDirty) {
            ResolveStyle();
        }
        return _computed;
    }
    // Visible, and displayed with every ancestor.
    bool IsShown() const;
    // Sheets apply to this element and its descendants. Sheets of inner elements come later in
    // the order than those of outer ones.
    void AddStyleSheet(std::shared_ptr<const StyleSheet> sheet);
    const std::vector<std::shared_ptr<const StyleSheet>>& styleSheets() const { return _sheets; }

    // ---- Tree ----
    Element* parent() const { return _parent; }
    Element* Add(std::unique_ptr<Element> child);
    template <class T>
    T* Add(std::unique_ptr<T> child)
    {
        return static_cast<T*>(Add(std::unique_ptr<Element>(std::move(child))));
    }
    // Inserts before child `index` (clamped to 0..childCount()).
    Element* Insert(int index, std::unique_ptr<Element> child);
    // The child given back, or null when `child` is not a child of this element.
    std::unique_ptr<Element> Remove(Element* child);
    std::unique_ptr<Element> RemoveAt(int index);
    // This element taken out of its parent (also an internal part of a control); null when it
    // has no parent.
    std::unique_ptr<Element> RemoveFromParent();
    void Clear();
    int childCount() const;
    // Null out of range.
    Element* ChildAt(int index) const;
    // -1 when `child` is not a child.
    int IndexOf(const Element* child) const;
    ChildRange Children() const;
    // Where children added to this element go; itself unless a control says otherwise.
    virtual Element* contentContainer() { return this; }
    const Element* contentContainer() const { return const_cast<Element*>(this)->contentContainer(); }

    int hierarchyChildCount() const { return static_cast<int>(_children.size()); }
    Element* HierarchyChildAt(int index) const;
    ChildRange HierarchyChildren() const { return {_children.begin(), _children.end()}; }
    // Whether `other` is this element or lies inside it.
    bool Contains(const Element* other) const;
    // On a panel, for an element with many children (the map's pins): where each child's subtree
    // lies in this element's local space, current; null otherwise.
    const ChildBounds* childBounds() const;

    // ---- Stacking ----
    // The child drawn over its siblings and picked before them, without moving it among them
    // (lookups and walks keep the children's order); null for none, or once it is no longer a
    // child of this element.
    void SetTopChild(Element* child);
    Element* topChild() const
    {
        Element* top = _topChild.get();
        return top && top->_parent == this ? top : nullptr;
    }

    // ---- Copies ----
    // A new element of the same kind with everything set on it and copies of its children: name,
    // classes, inline style, sheets, picking mode, focusability, the child on top, and what the
    // kind holds (a text, a picture). Not copied: the handlers registered on it (a kind's own,
    // such as a button's click, come with the new element), its panel and its layout. Much cheaper
    // than making the same element from a document (the map copies one pin thousands of times).
    // Null when this kind, or that of an element inside, cannot be copied: a control that makes
    // parts of its own (a scroll view, a text field) or a kind that does not say how.
    std::unique_ptr<Element> Clone() const;

    // ---- Lookup, in tree order (depth first, children in order), descendants only ----
    // The first descendant of kind T with this name (empty: any) and this class (empty: any).
    template <class T = Element>
    T* Q(std::string_view name = {}, std::string_view className = {}) const
    {
        T* found = nullptr;
        VisitDescendants([&](Element& e) {
            auto* typed = dynamic_cast<T*>(&e);
            if (typed && e.Matches(name, className)) {
                found = typed;
                return false;
            }
            return true;
        });
        return found;
    }
    // Every such descendant.
    template <class T = Element>
    std::vector<T*> Query(std::string_view name = {}, std::string_view className = {}) const
    {
        std::vector<T*> all;
        VisitDescendants([&](Element& e) {
            if (auto* typed = dynamic_cast<T*>(&e); typed && e.Matches(name, className)) {
                all.push_back(typed);
            }
            return true;
        });
        return all;
    }
    // Calls `visit` on every descendant in tree order until it returns false.
    void VisitDescendants(const std::function<bool(Element&)>& visit) const;

    // ---- Content ----
    // What the element draws over its background; nothing for a plain element.
    virtual ElementContent content() const { return {}; }
    // False when content() describes nothing for sure, so that a renderer need not ask (a walk
    // over thousands of pins then reads less of each).
    bool mayHaveContent() const { return _mayHaveContent; }

    // ---- Layout (as of the last layout pass) ----
    // The border box relative to the parent's border box, before transforms.
    const Rect& layout() const { return _layout; }
    // The box inside padding and border, in local space.
    Rect contentRect() const;
    // The box around this element's border box on the panel, transforms applied.
    Rect worldBound() const;

    // ---- Transforms: inline setters; getters read the resolved style ----
    Vec3 translate() const { return computedStyle().translate; }
    void SetTranslate(Vec3 translation) { _inline.SetTranslate(translation); }
    float scale() const { return computedStyle().scale; }
    void SetScale(float scale) { _inline.SetScale(scale); }
    // Degrees about the axis facing the viewer, clockwise on the panel.
    float rotate() const { return computedStyle().rotate; }
    void SetRotate(float degrees) { _inline.SetRotate(degrees); }
    const TransformOrigin& transformOrigin() const { return computedStyle().transformOrigin; }
    void SetTransformOrigin(const TransformOrigin& origin) { _inline.SetTransformOrigin(origin); }

    // ---- Coordinates ----
    // Local space: origin at the top-left of the border box, before this element's transforms.
    // World space: the panel (or the topmost ancestor when not on a panel).
    // Local to parent = layout offset + translation, then rotation and scale about the origin.
    Affine LocalToParent() const;
    Affine LocalToWorld() const;
    Vec2 LocalToWorld(Vec2 point) const { return LocalToWorld().Apply(point); }
    Vec2 WorldToLocal(Vec2 point) const { return LocalToWorld().Inverse().Apply(point); }
    Rect LocalToWorld(const Rect& rect) const { return LocalToWorld().ApplyToRect(rect); }
    Rect WorldToLocal(const Rect& rect) const { return LocalToWorld().Inverse().ApplyToRect(rect); }
    // A point of this element's local space in `destination`'s local space.
    Vec2 ChangeCoordinatesTo(const Element& destination, Vec2 point) const;
    Rect ChangeCoordinatesTo(const Element& destination, const Rect& rect) const;

    // ---- Picking ----
    PickingMode pickingMode() const { return _pickingMode; }
    void SetPickingMode(PickingMode mode) { _pickingMode = mode; }
    // Whether a local point lies in this element's border box.
    virtual bool ContainsPoint(Vec2 localPoint) const;

    // ---- Focus (on a panel) ----
    bool focusable() const { return _focusable; }
    void SetFocusable(bool focusable) { _focusable = focusable; }
    void Focus();
    void Blur();
    bool IsFocused() const;

    // ---- Events ----
    // Registers `handler` for events of class E (PointerDownEvent, ClickEvent,
    // ChangeEvent<bool>, ...). `owner` tags it for UnregisterCallbacks(owner). A handler added
    // while an event is being dispatched first runs for the next event.
    template <class E>
    CallbackHandle RegisterCallback(std::function<void(E&)> handler, Listen listen = Listen::BubbleUp,
                                    const void* owner = nullptr)
    {
        return AddCallback(E::kType, typeid(E), listen, owner,
                           [handler = std::move(handler)](EventBase& e) { handler(static_cast<E&>(e)); });
    }
    void UnregisterCallback(CallbackHandle handle);
    void UnregisterCallbacks(const void* owner);
    bool HasCallbacks(EventType type) const { return (_callbackTypes >> static_cast<int>(type)) & 1u; }
    // Dispatches `event` with this element as its target (trickle-down, target, bubble-up).
    void SendEvent(EventBase& event);

    // ---- Pointer capture (on a panel) ----
    // The pointer's events go to this element, and bubble from it, until it is released (at the
    // latest after the pointer's up) or the element leaves the panel.
    void CapturePointer(int pointerId);
    bool HasPointerCapture(int pointerId) const;
    void ReleasePointer(int pointerId);

    // The panel this element is on, or null.
    Panel* panel() const { return _panel; }

    // ---- Documents ----
    // Sets a document attribute ("name", "class", "style", "picking-mode", "focusable" here;
    // controls add theirs). Returns an error message for an unknown attribute or a bad value.
    virtual std::optional<std::string> SetAttribute(std::string_view name, std::string_view value);

protected:
    // Internal parts of controls, outside the content container.
    Element* AddHierarchy(std::unique_ptr<Element> child)
    {
        return InsertHierarchy(hierarchyChildCount(), std::move(child));
    }
    Element* InsertHierarchy(int index, std::unique_ptr<Element> child);
    std::unique_ptr<Element> RemoveHierarchy(Element* child);

    // The size of the element's own content (text, a picture) without padding and border, for
    // an element laid out from it; null for an element laid out from its children. `maxWidth`
    // is the content width available (infinite when unbounded).
    virtual std::optional<Vec2> MeasureContent(float maxWidth) const;
    // Asks for a layout pass and a drawing (after a change of text or of what MeasureContent
    // reports).
    void MarkLayoutDirty();
    // Asks for a drawing only (a change of how the element draws that moves nothing: a caret).
    void MarkChanged();
    // Kinds of element whose content() may describe something say so, at the latest when it does.
    void SetMayHaveContent() { _mayHaveContent = true; }
    // A new element of exactly this kind holding what the kind adds to an Element, for Clone; null
    // for a kind that cannot be copied. Every kind that can be copied overrides it, so that a kind
    // derived from it without saying how is not copied as its base.
    virtual std::unique_ptr<Element> CloneKind() const;
    // A new T made from `args` when this element is exactly a T, else null: what CloneKind makes.
    template <class T, class... Args>
    std::unique_ptr<Element> NewOfKind(Args&&... args) const
    {
        return typeid(*this) == typeid(T) ? std::make_unique<T>(std::forward<Args>(args)...) : nullptr;
    }
    // Called after this element joined a panel or before it leaves one.
    virtual void OnAttachedToPanel() {}
    virtual void OnDetachingFromPanel() {}

private:
    friend class ElementRef;
    friend class InlineStyle;
    friend class EventDispatcher;
    friend class LayoutEngine;
    friend class Panel;

    struct Callback
    {
        CallbackHandle handle;  // 0 once unregistered
        EventType type;
        std::type_index eventClass;
        Listen listen;
        const void* owner;
        std::function<void(EventBase&)> call;
    };

    bool Matches(std::string_view name, std::string_view className) const;
    CallbackHandle AddCallback(EventType type, std::type_index eventClass, Listen listen, const void* owner,
                               std::function<void(EventBase&)> call);
    void CompactCallbacks();
    void InlineChanged(Property property);
    void MarkStyleDirty();
    // This element's classes, sheets or name changed: its subtree resolves its styles again.
    void MarkSubtreeStyleDirty();
    void MarkStylesDirtyDown();
    void RequestLayout();
    void ResolveStyle() const;
    void ResolvePicture(Picture& picture) const;
    void SetPanel(Panel* panel);
    void Adopt(Element& child);
    std::unique_ptr<Element> Release(size_t index);

    // First what a frame reads of every element, together in a few cache lines (the map scales
    // and draws thousands of pins): the flags, the tree, the box and the style.
    mutable bool _styleDirty = true;
    // Something of this element or inside it changed that a layout pass must see since its
    // children were last laid out; a clean subtree laid out from the same box is skipped.
    bool _layoutDirty = true;
    PickingMode _pickingMode = PickingMode::Position;
    bool _focusable = false;
    bool _mayHaveContent = false;
    Element* _parent = nullptr;
    std::vector<std::unique_ptr<Element>> _children;
    Panel* _panel = nullptr;
    Rect _layout;
    InlineStyle _inline;
    mutable ComputedStyle _computed;

    std::shared_ptr<void> _life;
    std::string _name;
    std::vector<std::string> _classes;
    std::vector<std::shared_ptr<const StyleSheet>> _sheets;

    // Scratch of the layout pass: the box before rounding to pixels and where its parent stood
    // then (the rounded box follows from them), whether percent heights
    // inside may refer to its height, and the last sizes measured from its content (made at the
    // first measure; most boxes are never measured).
    struct LayoutScratch
    {
        struct Measure
        {
            std::uint32_t pass = 0;
            float key[4] = {};
            Vec2 size;
        };
        struct Measures
        {
            std::array<Measure, 4> entries;
            std::uint8_t next = 0;
        };
        // What its children were last laid out from: its box, where it stood on the panel and what
        // its percentages referred to.
        struct ChildrenInputs
        {
            Rect box;
            Vec2 origin{std::numeric_limits<float>::quiet_NaN(), 0};
            float reference = 0;
            bool heightDefinite = true;
            friend bool operator==(const ChildrenInputs&, const ChildrenInputs&) = default;
        };
        Rect exact;
        Vec2 parentOrigin{std::numeric_limits<float>::quiet_NaN(), 0};  // on the panel, before rounding
        bool heightDefinite = true;
        ChildrenInputs children;
        std::unique_ptr<Measures> measures;
    };
    mutable LayoutScratch _scratch;

    std::vector<std::shared_ptr<Callback>> _callbacks;
    std::uint32_t _callbackTypes = 0;  // bit per EventType that has (or had) a handler
    int _dispatching = 0;              // dispatches running handlers of this element
    bool _callbacksToCompact = false;

    // Picking's index of many children, made by the panel when first needed, and drawing's.
    mutable std::unique_ptr<PickGrid> _pickGrid;
    mutable std::unique_ptr<ChildBounds> _childBounds;
    ElementRef _topChild;
};

// A walk over thousands of children (the map's pins) waits on memory for each: the start of the
// child a few steps ahead (what a frame reads of each: its flags, tree, box and the style fields
// drawing reads, about 300 bytes) is asked for meanwhile.
inline void PrefetchForWalk(const Element* element)
{
    constexpr int kCacheLine = 64;
    constexpr int kLines = 5;
    const char* start = reinterpret_cast<const char*>(element);
    for (int line = 0; line < kLines; ++line) {
        __builtin_prefetch(start + line * kCacheLine);
    }
}

ChildRange::Iterator& ChildRange::Iterator::operator++()
{
    constexpr std::ptrdiff_t kAhead = 4;
    ++_it;
    if (_end - _it > kAhead) {
        PrefetchForWalk(_it[kAhead].get());
    }
    return *this;
}

}  // namespace ui
