/*
 * Keeps the UI tree: who owns whom, which styles apply, where boxes lie and which handlers listen.
 * Changes mostly just set dirty flags; computedStyle() resolves a stale style when it is next
 * read, parent first, and layout is left to a later pass that the flags ask for. Adding and
 * removing children both funnel into InsertHierarchy and Release, which attach or detach the whole
 * subtree through SetPanel. Hooks run on the way may change the tree, so code after them looks
 * things up again or goes through ElementRef. The panel is told of changes only while the element
 * is on one.
 */
#include "platform/ui/element.h"

#include "platform/ui/child_bounds.h"
#include "platform/ui/pick_grid.h"

#include "platform/ui/event_dispatcher.h"
#include "platform/ui/panel.h"
#include "platform/ui/scratch_vectors.h"
#include "platform/ui/style_parser.h"
#include "platform/ui/style_sheet.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace ui {
namespace {

// The properties that children take from their parent.
const std::vector<Property>& InheritedProperties()
{
    // Collected once from the property table, since ResolveStyle walks this list for each element
    // with a parent.
    static const std::vector<Property> inherited = [] {
        std::vector<Property> list;
        for (int i = 0; i < kPropertyCount; ++i) {
            if (InfoOf(static_cast<Property>(i)).flags & kInherited) {
                list.push_back(static_cast<Property>(i));
            }
        }
        return list;
    }();
    return inherited;
}

// Working vectors of style resolution.
ScratchVectors<const StyleSheet*>& SheetScratch()
{
    thread_local ScratchVectors<const StyleSheet*> vectors;
    return vectors;
}

ScratchVectors<MatchedRule>& MatchScratch()
{
    thread_local ScratchVectors<MatchedRule> vectors;
    return vectors;
}

// Whether a change of the property moves what picking sees without a layout pass (a layout pass
// tells of the boxes it moves): transforms, display (its box stays while none), clipping.
bool MovesPicking(Property property)
{
    switch (property) {
        case Property::Display:
        case Property::Overflow:
        case Property::Translate:
        case Property::Scale:
        case Property::Rotate:
        case Property::TransformOrigin:
            return true;
        default:
            return false;
    }
}

// A subset of what MovesPicking accepts. For these InlineChanged also names the element that
// moved, for the others only its parent.
bool IsTransform(Property property)
{
    return property == Property::Translate || property == Property::Scale || property == Property::Rotate ||
           property == Property::TransformOrigin;
}

}  // namespace

// Watches the element's `_life` token without keeping it alive. The token is a member, so get()
// still returns the element while its destructors run and turns null once the members are gone.
ElementRef::ElementRef(Element* element) : _element(element)
{
    if (element) {
        _life = element->_life;
    }
}

// `_inline` gets a reference to `_computed`: inline values are written straight into the resolved
// style, which is why ResolveStyle has to put them aside.
Element::Element() : _inline(*this, _computed), _life(std::make_shared<char>(0))
{}

Element::Element(std::string name) : Element()
{
    _name = std::move(name);
}

Element::~Element()
{
    // Children go first, deepest first, while their parent is still whole.
    while (!_children.empty()) {
        // Last child first. Left to member order, `_children` would be destroyed after the
        // callbacks, the sheets, the name and the computed style.
        _children.pop_back();
    }
}

void Element::SetName(std::string name)
{
    if (name != _name) {
        _name = std::move(name);
        // Selectors can match by name, also for elements further in, so the whole subtree resolves
        // again.
        MarkSubtreeStyleDirty();
    }
}

// ---- Classes ----

void Element::AddClass(std::string_view className)
{
    // Each class is held at most once, so RemoveClass can stop at the first match.
    if (!className.empty() && !HasClass(className)) {
        _classes.emplace_back(className);
        MarkSubtreeStyleDirty();
    }
}

void Element::RemoveClass(std::string_view className)
{
    auto it = std::find(_classes.begin(), _classes.end(), className);
    if (it != _classes.end()) {
        _classes.erase(it);
        MarkSubtreeStyleDirty();
    }
}

bool Element::HasClass(std::string_view className) const
{
    return std::find(_classes.begin(), _classes.end(), className) != _classes.end();
}

void Element::ToggleClass(std::string_view className)
{
    EnableClass(className, !HasClass(className));
}

void Element::EnableClass(std::string_view className, bool enable)
{
    if (enable) {
        AddClass(className);
    } else {
        RemoveClass(className);
    }
}

void Element::ClearClasses()
{
    if (!_classes.empty()) {
        _classes.clear();
        MarkSubtreeStyleDirty();
    }
}

// ---- Style ----

bool Element::IsShown() const
{
    // Visibility is read from this element's resolved style alone; display is checked along the
    // whole chain of parents.
    if (computedStyle().visibility != Visibility::Visible) {
        return false;
    }
    for (const Element* e = this; e; e = e->parent()) {
        if (e->computedStyle().display == Display::None) {
            return false;
        }
    }
    return true;
}

void Element::AddStyleSheet(std::shared_ptr<const StyleSheet> sheet)
{
    if (sheet) {
        _sheets.push_back(std::move(sheet));
        MarkSubtreeStyleDirty();
    }
}

// Rebuilds `_computed` in layers, each overwriting the one before: initial values, inherited ones,
// matching rules, inline values. It is const because computedStyle() calls it on first read after
// a change.
void Element::ResolveStyle() const
{
    // The parent's first: the inline values are put aside meanwhile.
    const ComputedStyle* inherited = _parent ? &_parent->computedStyle() : nullptr;
    ComputedStyle aside;
    // The inline values live in `_computed` itself, so the reset to initial values below would
    // wipe them.
    _inline.PutAside(aside);
    // Into the style kept, so that its texts (picture paths) keep their buffers.
    ComputedStyle& style = _computed;
    style = InitialStyle();
    if (inherited) {
        for (Property p : InheritedProperties()) {
            CopyProperty(p, *inherited, style);
        }
    }
    // Sheets of outer elements first, so that inner ones win at equal specificity.
    const auto sheets = SheetScratch().Borrow();
    // Collected from the inside out, each list backwards, then read in reverse. With sheets A, B
    // on the root and C here the vector holds C, B, A and is matched as A, B, C with orders 0, 1,
    // 2.
    for (const Element* e = this; e; e = e->_parent) {
        for (auto it = e->_sheets.rbegin(); it != e->_sheets.rend(); ++it) {
            sheets->push_back(it->get());
        }
    }
    if (!sheets->empty()) {
        const auto matches = MatchScratch().Borrow();
        std::uint32_t order = 0;
        for (auto it = sheets->rbegin(); it != sheets->rend(); ++it) {
            (*it)->CollectMatches(*this, order++, *matches);
        }
        // Orders differ between matches, so a plain sort is stable (and needs no buffer).
        std::sort(matches->begin(), matches->end(), [](const MatchedRule& a, const MatchedRule& b) {
            // Rules are applied from weakest to strongest and the last write stays: specificity 10
            // from sheet 0 is applied after specificity 1 from sheet 3 and wins. Order decides
            // only between equal specificities.
            return a.specificity != b.specificity ? a.specificity < b.specificity : a.order < b.order;
        });
        for (const MatchedRule& match : *matches) {
            match.values->ApplyTo(style);
        }
    }
    // After the rules, so that an inline value beats any sheet.
    _inline.PutBack(aside);
    ResolvePicture(style.backgroundImage);
    _styleDirty = false;
}

void Element::ResolvePicture(Picture& picture) const
{
    // Without a panel the picture keeps only its path. SetPanel marks the style dirty, so the next
    // resolution on a panel tries again; a known size means there is nothing left to load.
    if (_panel && !picture.empty() && !picture.sizeKnown()) {
        picture = _panel->LoadPicture(picture.path);
    }
}

// Follows up one inline property that was set or unset. `_inline` must already hold the new state,
// since IsSet decides here whether a full resolution is needed.
void Element::InlineChanged(Property property)
{
    const std::uint8_t flags = InfoOf(property).flags;
    if (_panel && MovesPicking(property)) {
        _panel->GeometryChangedIn(_parent, IsTransform(property) ? this : nullptr);
    }
    if (!_inline.IsSet(property)) {
        MarkStyleDirty();  // the sheets' value comes back: resolve again
    } else if (!_styleDirty && property == Property::BackgroundImage) {
        // The inline value is in place already (it always wins); a picture is resolved first.
        _computed.backgroundImage = _inline.backgroundImage();
        ResolvePicture(_computed.backgroundImage);
    }
    if (flags & kInherited) {
        // Only the children are marked. This element's own value is either in place already or was
        // marked stale above.
        for (auto& child : _children) {
            child->MarkStylesDirtyDown();
        }
    }
    if (flags & kLayout) {
        RequestLayout();
    }
    if (_panel) {
        // An element's own display shows even when it was none.
        _panel->NoteChange(property == Property::Display ? _parent : this);
    }
}

// For a change that touches this element's style alone. MarkSubtreeStyleDirty is for those that
// can alter which rules match further in.
void Element::MarkStyleDirty()
{
    _styleDirty = true;
    RequestLayout();
}

void Element::MarkSubtreeStyleDirty()
{
    MarkStylesDirtyDown();
    RequestLayout();
    if (_panel) {
        _panel->NoteChange(_parent);         // its own display may change
        _panel->GeometryChangedIn(_parent);  // and its transforms, as those inside it
    }
}

// Sets flags only downwards; callers pair it with RequestLayout, which marks the ancestors and the
// panel.
void Element::MarkStylesDirtyDown()
{
    _styleDirty = true;
    _layoutDirty = true;
    // New styles may bring new transforms, display or clipping for the children, so both indexes
    // made from their geometry are stale.
    if (_pickGrid) {
        _pickGrid->Invalidate();
    }
    if (_childBounds) {
        _childBounds->Invalidate();
    }
    for (auto& child : _children) {
        child->MarkStylesDirtyDown();
    }
}

void Element::RequestLayout()
{
    // Up to the root, whatever is marked already: a subtree left out of a pass (display none)
    // may stay marked below ancestors that are not.
    for (Element* e = this; e; e = e->_parent) {
        // Only flags are set here, so repeated changes before the next pass cost no more than the
        // walk up.
        e->_layoutDirty = true;
    }
    if (_panel) {
        _panel->_layoutDirty = true;
    }
}

void Element::MarkLayoutDirty()
{
    RequestLayout();
    MarkChanged();
}

void Element::MarkChanged()
{
    if (_panel) {
        _panel->NoteChange(this);
    }
}

// ---- Copies ----

std::unique_ptr<Element> Element::Clone() const
{
    std::unique_ptr<Element> copy = CloneKind();
    // A kind that cannot be copied stops the whole copy. The same happens when a child further in
    // gives null: what was built so far is destroyed and the caller gets null, not a partial tree.
    if (!copy) {
        return nullptr;
    }
    // A new element has no panel, parent or resolved style yet: its fields are set directly.
    copy->_name = _name;
    copy->_classes = _classes;
    copy->_inline.Assign(_inline);
    copy->_sheets = _sheets;
    copy->_pickingMode = _pickingMode;
    copy->_focusable = _focusable;
    // Remembered as a pointer into the original; the loop below finds its counterpart by position.
    const Element* top = topChild();
    for (const auto& child : _children) {
        std::unique_ptr<Element> part = child->Clone();
        if (!part) {
            return nullptr;
        }
        // Into the real children, not through contentContainer(), because the loop walks the real
        // children too.
        Element* added = copy->InsertHierarchy(copy->hierarchyChildCount(), std::move(part));
        if (child.get() == top) {
            copy->_topChild = added;
        }
    }
    return copy;
}

std::unique_ptr<Element> Element::CloneKind() const
{
    // NewOfKind compares exact types, so a derived kind that does not override this yields null
    // instead of a plain Element.
    return NewOfKind<Element>();
}

// ---- Tree ----

Element* Element::Add(std::unique_ptr<Element> child)
{
    // The container may be another element than this one; the index has to be counted in the same
    // element that receives the child.
    Element* content = contentContainer();
    return content->InsertHierarchy(content->hierarchyChildCount(), std::move(child));
}

Element* Element::Insert(int index, std::unique_ptr<Element> child)
{
    return contentContainer()->InsertHierarchy(index, std::move(child));
}

// The one place where a child enters `_children`. Null is ignored, and the index is clamped: with
// three children 7 becomes 3 and -2 becomes 0.
Element* Element::InsertHierarchy(int index, std::unique_ptr<Element> child)
{
    if (!child) {
        return nullptr;
    }
    // Both asserts vanish in builds with NDEBUG, so callers have to keep these rules themselves.
    // Breaking the second would make a cycle of parents, and the walks up the tree would not end.
    assert(!child->_parent && "an owned element has no parent");
    assert(!child->Contains(this) && "an element cannot go inside itself");
    index = std::clamp(index, 0, hierarchyChildCount());
    Element* added = child.get();
    // Set before Adopt, which marks layout and reports changes along the parent chain.
    added->_parent = this;
    _children.insert(_children.begin() + index, std::move(child));
    Adopt(*added);
    return added;
}

void Element::Adopt(Element& child)
{
    // New ancestors bring other sheets and inherited values.
    child.MarkSubtreeStyleDirty();
    // While this element is off a panel the child stays off too; it gets its panel when an
    // ancestor is attached and SetPanel walks down.
    if (_panel) {
        child.SetPanel(_panel);
        _panel->GeometryChangedIn(this);
    }
    MarkLayoutDirty();
}

// Takes the child at an index out of the tree and hands over ownership. The index is not checked
// here, so callers make sure it is in range.
std::unique_ptr<Element> Element::Release(size_t index)
{
    Element* child = _children[index].get();
    if (child->_panel) {
        // The panel hears of it first, while the child is still in place and knows its panel; the
        // detach hooks follow in SetPanel.
        child->_panel->ElementLeaving(*child);
        child->SetPanel(nullptr);
    }
    // The detach hooks may have moved the children around.
    auto it =
        std::find_if(_children.begin(), _children.end(), [&](const auto& c) { return c.get() == child; });
    // A hook has already taken the child out. The pointer is only compared here, since the child
    // may be destroyed by now.
    if (it == _children.end()) {
        return nullptr;
    }
    // Moved out before the erase, which would otherwise destroy the child.
    std::unique_ptr<Element> owned = std::move(*it);
    _children.erase(it);
    owned->_parent = nullptr;
    if (_panel) {
        _panel->GeometryChangedIn(this);
    }
    MarkLayoutDirty();
    return owned;
}

std::unique_ptr<Element> Element::RemoveHierarchy(Element* child)
{
    for (size_t i = 0; i < _children.size(); ++i) {
        if (_children[i].get() == child) {
            return Release(i);
        }
    }
    return nullptr;
}

std::unique_ptr<Element> Element::Remove(Element* child)
{
    // Looks only in the content container, so an internal part of a control is not found here.
    // RemoveFromParent asks the real parent and does take such a part out.
    return contentContainer()->RemoveHierarchy(child);
}

std::unique_ptr<Element> Element::RemoveAt(int index)
{
    Element* content = contentContainer();
    if (index < 0 || index >= content->hierarchyChildCount()) {
        return nullptr;
    }
    return content->Release(static_cast<size_t>(index));
}

std::unique_ptr<Element> Element::RemoveFromParent()
{
    return _parent ? _parent->RemoveHierarchy(this) : nullptr;
}

void Element::Clear()
{
    Element* content = contentContainer();
    while (!content->_children.empty()) {
        // From the back, so that no siblings have to move up. Each child goes through Release to
        // leave its panel properly and is destroyed as the result is dropped.
        content->Release(content->_children.size() - 1);
    }
}

int Element::childCount() const
{
    return contentContainer()->hierarchyChildCount();
}

Element* Element::ChildAt(int index) const
{
    return contentContainer()->HierarchyChildAt(index);
}

void Element::SetTopChild(Element* child)
{
    // An element that is not a direct child counts as none, so passing one clears the current top
    // child.
    Element* top = child && child->_parent == this ? child : nullptr;
    // Compared with topChild(), not `_topChild`, because the stored reference may still point to
    // an element that has moved to another parent.
    if (top == topChild()) {
        return;
    }
    _topChild = top;
    MarkChanged();  // the children are drawn in another order
}

// Builds the index on first demand and again only after something invalidated it. Null tells the
// caller to go through the children itself.
const ChildBounds* Element::childBounds() const
{
    if (!_panel || hierarchyChildCount() < ChildBounds::kMinChildren) {
        return nullptr;
    }
    if (!_childBounds) {
        _childBounds = std::make_unique<ChildBounds>();
    }
    if (!_childBounds->IsCurrent()) {
        _childBounds->Build(*this);
        _panel->WatchChildBounds(*this);
    }
    return _childBounds.get();
}

Element* Element::HierarchyChildAt(int index) const
{
    return index >= 0 && index < hierarchyChildCount() ? _children[static_cast<size_t>(index)].get()
                                                       : nullptr;
}

int Element::IndexOf(const Element* child) const
{
    const auto& children = contentContainer()->_children;
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i].get() == child) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

ChildRange Element::Children() const
{
    const auto& children = contentContainer()->_children;
    return {children.begin(), children.end()};
}

bool Element::Contains(const Element* other) const
{
    // Starts at the element itself, so an element contains itself; null is contained in nothing.
    for (; other; other = other->_parent) {
        if (other == this) {
            return true;
        }
    }
    return false;
}

// Moves the whole subtree to a panel, or off it for null, in three passes: detach hooks, the
// switch, attach hooks. Elements destroyed by a hook are skipped in later passes because the list
// holds ElementRefs.
void Element::SetPanel(Panel* panel)
{
    if (_panel == panel) {
        return;
    }
    // The hooks may change the tree (a dropdown closes its menu), so the subtree is taken first.
    std::vector<ElementRef> subtree{ElementRef(this)};
    VisitDescendants([&](Element& e) {
        subtree.emplace_back(&e);
        return true;
    });
    for (const ElementRef& ref : subtree) {
        // Hooks run while `_panel` is still the old one, so they can use it: an open dropdown
        // removes its menu here. They run only when the new panel is null.
        if (Element* e = ref.get(); e && e->_panel && !panel) {
            e->OnDetachingFromPanel();
        }
    }
    for (const ElementRef& ref : subtree) {
        if (Element* e = ref.get()) {
            // Switched for the entire subtree before any attach hook runs, so a hook finds the
            // elements inside it on the panel as well.
            e->_panel = panel;
            e->_styleDirty = true;  // pictures are resolved by the panel
            e->_layoutDirty = true;
            e->_pickGrid.reset();  // made from geometry this panel did not watch
            e->_childBounds.reset();
        }
    }
    for (const ElementRef& ref : subtree) {
        if (Element* e = ref.get(); e && panel) {
            // The sheets' pictures load while the rest of the start goes on; styles find them later.
            for (const auto& sheet : e->_sheets) {
                panel->PrefetchPictures(*sheet);
            }
            // So does an inline one (a drawer's thumbnail): the thumbnails of a new subtree decode
            // side by side, not one after another as the next layout resolves their styles.
            const Picture& picture = e->_inline.backgroundImage();
            if (!picture.empty() && !picture.sizeKnown()) {
                panel->PrefetchPicture(picture.path);
            }
            // In tree order, a parent before its children, and after this element's own pictures
            // were asked for.
            e->OnAttachedToPanel();
        }
    }
}

// ---- Lookup ----

bool Element::Matches(std::string_view name, std::string_view className) const
{
    return (name.empty() || _name == name) && (className.empty() || HasClass(className));
}

// `visit` must not add or remove elements: the stack keeps plain pointers and child positions.
// SetPanel therefore collects first and runs its hooks afterwards.
void Element::VisitDescendants(const std::function<bool(Element&)>& visit) const
{
    // Depth first without recursion, so that deep trees cannot exhaust the stack.
    std::vector<std::pair<const Element*, size_t>> stack{{this, 0}};
    while (!stack.empty()) {
        // `next` is a reference into the stack, so it is advanced before the push below, which may
        // move the stack's storage. For a root with A (holding B) and C the visits go A, B, C.
        auto& [element, next] = stack.back();
        if (next == element->_children.size()) {
            stack.pop_back();
            continue;
        }
        Element* child = element->_children[next++].get();
        if (!visit(*child)) {
            return;
        }
        stack.emplace_back(child, 0);
    }
}

// ---- Layout and coordinates ----

Rect Element::contentRect() const
{
    const ComputedStyle& s = computedStyle();
    // Percent paddings refer to the parent's content width, as in layout (asked only for them:
    // it walks up the tree).
    auto percent = [](Length length) { return length.unit == LengthUnit::Percent; };
    const bool relative = percent(s.paddingLeft) || percent(s.paddingTop) || percent(s.paddingRight) ||
                          percent(s.paddingBottom);
    // An element without a parent takes percentages of its own width. The same reference serves
    // top and bottom paddings.
    const float reference = !relative ? 0 : _parent ? _parent->contentRect().width : _layout.width;
    // With a width of 200, borders of 1, paddings of 10% and a parent content width of 300, left
    // and right are 31 each and 138 remains.
    const float left = s.borderLeftWidth + s.paddingLeft.Resolve(reference);
    const float top = s.borderTopWidth + s.paddingTop.Resolve(reference);
    const float right = s.borderRightWidth + s.paddingRight.Resolve(reference);
    const float bottom = s.borderBottomWidth + s.paddingBottom.Resolve(reference);
    // Padding and border wider than the box leave an empty content box, never a negative one.
    return {left, top, std::max(0.0f, _layout.width - left - right),
            std::max(0.0f, _layout.height - top - bottom)};
}

Rect Element::worldBound() const
{
    return LocalToWorld(Rect{0, 0, _layout.width, _layout.height});
}

Affine Element::LocalToParent() const
{
    const ComputedStyle& s = computedStyle();
    const float x = _layout.x + s.translate.x;
    const float y = _layout.y + s.translate.y;
    // Most of the work is skipped for a plain box: without scale and rotation the origin cancels
    // out and a translation is enough.
    if (s.scale == 1 && s.rotate == 0) {
        return Affine::Translation(x, y);
    }
    const float ox = s.transformOrigin.x.Resolve(_layout.width);
    const float oy = s.transformOrigin.y.Resolve(_layout.height);
    // Read from right to left: origin to zero, scale and rotate, then back plus the offset. A 100
    // by 40 box at (10, 20), scaled by 2 about its centre (50, 20), sends its corner (0, 0) to
    // (-50, -20), (-100, -40) and finally (-40, 0).
    return Affine::Translation(x + ox, y + oy) * Affine::ScaleRotation(s.scale, s.rotate) *
           Affine::Translation(-ox, -oy);
}

Affine Element::LocalToWorld() const
{
    Affine m = LocalToParent();
    for (const Element* e = _parent; e; e = e->_parent) {
        // The outer matrix goes on the left, so a point passes through the inner transforms first.
        m = e->LocalToParent() * m;
    }
    return m;
}

Vec2 Element::ChangeCoordinatesTo(const Element& destination, Vec2 point) const
{
    return destination.WorldToLocal(LocalToWorld(point));
}

Rect Element::ChangeCoordinatesTo(const Element& destination, const Rect& rect) const
{
    // One combined matrix instead of a trip through a world rectangle. Under a shared rotated
    // ancestor the rotation cancels out, whereas boxing twice would enlarge the result.
    return (destination.LocalToWorld().Inverse() * LocalToWorld()).ApplyToRect(rect);
}

bool Element::ContainsPoint(Vec2 localPoint) const
{
    return Rect{0, 0, _layout.width, _layout.height}.Contains(localPoint);
}

std::optional<Vec2> Element::MeasureContent(float) const
{
    return std::nullopt;
}

// ---- Focus ----

void Element::Focus()
{
    if (_panel && _focusable) {
        _panel->FocusOn(this);
    }
}

void Element::Blur()
{
    if (IsFocused()) {
        // IsFocused() has made sure that there is a panel, and that the focus taken away is this
        // element's own.
        _panel->FocusOn(nullptr);
    }
}

bool Element::IsFocused() const
{
    return _panel && _panel->focusedElement() == this;
}

// ---- Events ----

CallbackHandle Element::AddCallback(EventType type, std::type_index eventClass, Listen listen,
                                    const void* owner, std::function<void(EventBase&)> call)
{
    const CallbackHandle handle = EventDispatcher::NextHandle();
    // Held by shared_ptr, so an entry can be kept alive on its own while the list changes.
    _callbacks.push_back(
        std::make_shared<Callback>(Callback{handle, type, eventClass, listen, owner, std::move(call)}));
    // One bit per type lets HasCallbacks answer without a search: type 3 sets bit value 8. The
    // mask has 32 bits, so type values have to stay below 32.
    _callbackTypes |= 1u << static_cast<int>(type);
    return handle;
}

void Element::UnregisterCallback(CallbackHandle handle)
{
    for (auto& callback : _callbacks) {
        if (callback->handle == handle) {
            // Zero marks the entry as dropped; it is not erased here because a running dispatch
            // may rely on its place in the list.
            callback->handle = 0;
            _callbacksToCompact = true;
        }
    }
    CompactCallbacks();
}

// Null is the default owner, so passing null drops the handlers that were registered without one.
void Element::UnregisterCallbacks(const void* owner)
{
    for (auto& callback : _callbacks) {
        if (callback->owner == owner && callback->handle != 0) {
            callback->handle = 0;
            _callbacksToCompact = true;
        }
    }
    CompactCallbacks();
}

void Element::CompactCallbacks()
{
    // While handlers of this element run, the list keeps its places; dropped entries go later.
    if (_dispatching > 0 || !_callbacksToCompact) {
        return;
    }
    std::erase_if(_callbacks, [](const auto& callback) { return callback->handle == 0; });
    _callbacksToCompact = false;
    // Rebuilt from the handlers left, since several may share a type. Until this runs,
    // HasCallbacks can still say yes for a type whose handlers are all dropped.
    _callbackTypes = 0;
    for (const auto& callback : _callbacks) {
        _callbackTypes |= 1u << static_cast<int>(callback->type);
    }
}

void Element::SendEvent(EventBase& event)
{
    EventDispatcher::Dispatch(event, *this);
}

// ---- Pointer capture ----

void Element::CapturePointer(int pointerId)
{
    if (_panel) {
        _panel->SetCapture(pointerId, this);
    }
}

bool Element::HasPointerCapture(int pointerId) const
{
    return _panel && _panel->capturingElement(pointerId) == this;
}

void Element::ReleasePointer(int pointerId)
{
    // Does nothing when another element holds the pointer, so a late release cannot take its
    // capture away.
    if (HasPointerCapture(pointerId)) {
        _panel->SetCapture(pointerId, nullptr);
    }
}

// ---- Documents ----

std::optional<std::string> Element::SetAttribute(std::string_view name, std::string_view value)
{
    if (name == "name") {
        SetName(std::string(value));
    } else if (name == "class") {
        // Adds to the classes already there; names missing from the value stay on the element.
        for (std::string_view className : SplitValue(value)) {
            AddClass(className);
        }
    } else if (name == "style") {
        StyleValues values;
        // Parsed into separate values first, so a bad block returns its error and leaves the
        // inline style as it was.
        if (auto error = values.DeclareBlock(value)) {
            return error;
        }
        _inline.Assign(values);
    } else if (name == "picking-mode") {
        if (value == "position" || value == "Position") {
            _pickingMode = PickingMode::Position;
        } else if (value == "ignore" || value == "Ignore") {
            _pickingMode = PickingMode::Ignore;
        } else {
            return "picking-mode is position or ignore, not '" + std::string(value) + "'";
        }
    } else if (name == "focusable") {
        return ParseBool(value, _focusable);
    } else {
        // The end of the chain: a control such as the dropdown handles its own names first and
        // passes the rest down to here.
        return "unknown attribute '" + std::string(name) + "' of " + std::string(typeName());
    }
    return std::nullopt;
}

}  // namespace ui
