#pragma once

#include "platform/ui/geometry.h"
#include "platform/ui/picture.h"
#include "platform/ui/style_types.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace ui {

class Element;

// Flags of a style property.
enum PropertyFlag : std::uint8_t
{
    kPlain = 0,
    kInherited = 1,  // a child takes its parent's value unless something sets its own
    kLayout = 2      // a change needs a new layout pass
};

// Every style property, once: X(Id, field, "css-name", Type, initial value, flags, parser).
// Sizes, offsets, margins, paddings and gaps are Lengths (px, %; auto where the parser allows
// it: "none" of the max sizes is auto too); border widths and radii, font size and translation
// are pixels; rotate is degrees (clockwise on the panel); scale is uniform. Widths and heights
// are of the border box (padding and border included). The parser of a property accepts only
// what the layout and the drawing honour, so a sheet never says what the screen does not do.
// Listed as the drawing reads them, then text, then layout: the fields that a frame reads of every
// element lie together in a few cache lines (the map draws thousands of pins).
#define GARDEN_UI_STYLE_PROPERTIES(X)                                                                       \
    X(Display, display, "display", Display, Display::Flex, kLayout, Keyword)                                \
    X(Visibility, visibility, "visibility", Visibility, Visibility::Visible, kInherited, Keyword)           \
    X(Overflow, overflow, "overflow", Overflow, Overflow::Visible, kPlain, Keyword)                         \
    X(BackgroundScaleMode, backgroundScaleMode, "background-scale-mode", ScaleMode,                         \
      ScaleMode::StretchToFill, kPlain, Keyword)                                                            \
    X(Opacity, opacity, "opacity", float, 1.0f, kPlain, Number)                                             \
    X(Scale, scale, "scale", float, 1.0f, kPlain, Number)                                                   \
    X(Rotate, rotate, "rotate", float, 0.0f, kPlain, Angle)                                                 \
    X(Translate, translate, "translate", Vec3, Vec3(), kPlain, Translate)                                   \
    X(TransformOrigin, transformOrigin, "transform-origin", TransformOrigin, TransformOrigin(), kPlain,     \
      Origin)                                                                                               \
    X(BackgroundColor, backgroundColor, "background-color", Color, Color::Transparent(), kPlain, Color)     \
    X(BackgroundImageTint, backgroundImageTint, "background-image-tint", Color, Color::White(), kPlain,     \
      Color)                                                                                                \
    X(BorderLeftWidth, borderLeftWidth, "border-left-width", float, 0.0f, kLayout, Extent)                  \
    X(BorderTopWidth, borderTopWidth, "border-top-width", float, 0.0f, kLayout, Extent)                     \
    X(BorderRightWidth, borderRightWidth, "border-right-width", float, 0.0f, kLayout, Extent)               \
    X(BorderBottomWidth, borderBottomWidth, "border-bottom-width", float, 0.0f, kLayout, Extent)            \
    X(BorderTopLeftRadius, borderTopLeftRadius, "border-top-left-radius", float, 0.0f, kPlain, Extent)      \
    X(BorderTopRightRadius, borderTopRightRadius, "border-top-right-radius", float, 0.0f, kPlain, Extent)   \
    X(BorderBottomRightRadius, borderBottomRightRadius, "border-bottom-right-radius", float, 0.0f, kPlain,  \
      Extent)                                                                                               \
    X(BorderBottomLeftRadius, borderBottomLeftRadius, "border-bottom-left-radius", float, 0.0f, kPlain,     \
      Extent)                                                                                               \
    X(BorderColor, borderColor, "border-color", Color, Color::Transparent(), kPlain, Color)                 \
    X(BackgroundImage, backgroundImage, "background-image", Picture, Picture(), kPlain, Picture)            \
    X(Color, color, "color", Color, Color::Black(), kInherited, Color)                                      \
    X(FontSize, fontSize, "font-size", float, 32.0f, kInherited | kLayout, Extent)                          \
    X(TextAlign, textAlign, "text-align", TextAlign, TextAlign::Left, kInherited, Keyword)                  \
    X(VerticalAlign, verticalAlign, "vertical-align", VerticalAlign, VerticalAlign::Top, kInherited,        \
      Keyword)                                                                                              \
    X(WhiteSpace, whiteSpace, "white-space", WhiteSpace, WhiteSpace::Normal, kInherited | kLayout, Keyword) \
    X(Position, position, "position", Position, Position::Relative, kLayout, Keyword)                       \
    X(Left, left, "left", Length, Length::Auto(), kLayout, Length)                                          \
    X(Top, top, "top", Length, Length::Auto(), kLayout, Length)                                             \
    X(Right, right, "right", Length, Length::Auto(), kLayout, Length)                                       \
    X(Bottom, bottom, "bottom", Length, Length::Auto(), kLayout, Length)                                    \
    X(Width, width, "width", Length, Length::Auto(), kLayout, Size)                                         \
    X(Height, height, "height", Length, Length::Auto(), kLayout, Size)                                      \
    X(MinWidth, minWidth, "min-width", Length, Length::Px(0), kLayout, Spacing)                             \
    X(MinHeight, minHeight, "min-height", Length, Length::Px(0), kLayout, Spacing)                          \
    X(MaxWidth, maxWidth, "max-width", Length, Length::Auto(), kLayout, MaxSize)                            \
    X(MaxHeight, maxHeight, "max-height", Length, Length::Auto(), kLayout, MaxSize)                         \
    X(FlexDirection, flexDirection, "flex-direction", FlexDirection, FlexDirection::Column, kLayout,        \
      Keyword)                                                                                              \
    X(FlexWrap, flexWrap, "flex-wrap", FlexWrap, FlexWrap::NoWrap, kLayout, Keyword)                        \
    X(FlexGrow, flexGrow, "flex-grow", float, 0.0f, kLayout, Factor)                                        \
    X(FlexShrink, flexShrink, "flex-shrink", float, 1.0f, kLayout, Factor)                                  \
    X(FlexBasis, flexBasis, "flex-basis", Length, Length::Auto(), kLayout, Size)                            \
    X(JustifyContent, justifyContent, "justify-content", Justify, Justify::FlexStart, kLayout, Keyword)     \
    X(AlignItems, alignItems, "align-items", Align, Align::Stretch, kLayout, AlignItems)                    \
    X(AlignSelf, alignSelf, "align-self", Align, Align::Auto, kLayout, Keyword)                             \
    X(AlignContent, alignContent, "align-content", AlignContent, AlignContent::Stretch, kLayout, Keyword)   \
    X(RowGap, rowGap, "row-gap", Length, Length::Px(0), kLayout, Spacing)                                   \
    X(ColumnGap, columnGap, "column-gap", Length, Length::Px(0), kLayout, Spacing)                          \
    X(MarginLeft, marginLeft, "margin-left", Length, Length::Px(0), kLayout, Length)                        \
    X(MarginTop, marginTop, "margin-top", Length, Length::Px(0), kLayout, Length)                           \
    X(MarginRight, marginRight, "margin-right", Length, Length::Px(0), kLayout, Length)                     \
    X(MarginBottom, marginBottom, "margin-bottom", Length, Length::Px(0), kLayout, Length)                  \
    X(PaddingLeft, paddingLeft, "padding-left", Length, Length::Px(0), kLayout, Spacing)                    \
    X(PaddingTop, paddingTop, "padding-top", Length, Length::Px(0), kLayout, Spacing)                       \
    X(PaddingRight, paddingRight, "padding-right", Length, Length::Px(0), kLayout, Spacing)                 \
    X(PaddingBottom, paddingBottom, "padding-bottom", Length, Length::Px(0), kLayout, Spacing)

enum class Property : std::uint8_t
{
#define GARDEN_UI_X(id, field, css, type, init, flags, parser) id,
    GARDEN_UI_STYLE_PROPERTIES(GARDEN_UI_X)
#undef GARDEN_UI_X
        Count
};
constexpr int kPropertyCount = static_cast<int>(Property::Count);

// The value of every property for one element: what layout, picking and drawing read.
struct ComputedStyle
{
#define GARDEN_UI_X(id, field, css, type, init, flags, parser) type field = init;
    GARDEN_UI_STYLE_PROPERTIES(GARDEN_UI_X)
#undef GARDEN_UI_X
};

// The initial value of every property.
const ComputedStyle& InitialStyle();

struct PropertyInfo
{
    std::string_view name;
    std::uint8_t flags;
};
const PropertyInfo& InfoOf(Property property);
// The property of a CSS name, if any (shorthands are not properties: see StyleValues::Declare).
std::optional<Property> PropertyNamed(std::string_view name);

// One declared value, of any property's type.
using StyleValue = std::variant<Display, Visibility, Position, Length, FlexDirection, FlexWrap, float,
                                Justify, Align, AlignContent, Color, Overflow, Picture, ScaleMode, TextAlign,
                                VerticalAlign, WhiteSpace, Vec3, TransformOrigin>;

// Declared values of some properties: a style sheet rule's declarations or an inline style. Only
// the declared values are held (most elements declare a few of the properties, or none).
class StyleValues
{
public:
    bool IsSet(Property p) const { return _set & Bit(p); }
    bool empty() const { return _set == 0; }
    void Unset(Property p);

    // SetWidth(Length::Percent(100)), ...; width(), ...: the declared value, or the property's
    // initial value when none is declared.
#define GARDEN_UI_X(id, field, css, type, init, flags, parser)                                           \
    void Set##id(const type& value)                                                                      \
    {                                                                                                    \
        Put(Property::id, StyleValue(std::in_place_type<type>, value));                                  \
    }                                                                                                    \
    const type& field() const                                                                            \
    {                                                                                                    \
        return IsSet(Property::id) ? std::get<type>(_values[Slot(Property::id)]) : InitialStyle().field; \
    }
    GARDEN_UI_STYLE_PROPERTIES(GARDEN_UI_X)
#undef GARDEN_UI_X

    // The declared value of `p` (of the property's type T), or null when none is declared.
    template <class T>
    T* Find(Property p)
    {
        return IsSet(p) ? std::get_if<T>(&_values[Slot(p)]) : nullptr;
    }

    // Copies each declared value onto `target`.
    void ApplyTo(ComputedStyle& target) const;
    // Copies the declared value of `p`, if any, onto `target`.
    void ApplyTo(Property p, ComputedStyle& target) const;
    // Declares every value declared in `other`, replacing ours.
    void Merge(const StyleValues& other);

    // Parses one CSS declaration ("width", "50%"); shorthands (margin, padding, border-width,
    // border-radius: 1 to 4 values; gap: row and column, 1 or 2 values) declare their longhands. On failure
    // nothing is declared and the message says what is wrong.
    std::optional<std::string> Declare(std::string_view name, std::string_view value);
    // Parses declarations "property: value; ...". On failure nothing is declared and `errorAt`
    // (when given) receives the offset in `block` of the bad declaration.
    std::optional<std::string> DeclareBlock(std::string_view block, size_t* errorAt = nullptr);

private:
    static_assert(kPropertyCount <= 64, "one bit per property");
    static std::uint64_t Bit(Property p)
    {
        return std::uint64_t(1) << static_cast<int>(p);
    }
    // Where the value of a declared property is: after those of the declared properties before it.
    size_t Slot(Property p) const
    {
        return static_cast<size_t>(std::popcount(_set & (Bit(p) - 1)));
    }
    void Put(Property p, StyleValue value);

    std::uint64_t _set = 0;           // one bit per declared property
    std::vector<StyleValue> _values;  // of the declared properties, in the order of Property
};

// Copies one property's value.
void CopyProperty(Property p, const ComputedStyle& from, ComputedStyle& to);

// An element's inline style: values set here win over every style sheet. Each setter takes
// effect at once for transforms, and by the next layout pass for sizes and places.
//
// An inline value always wins, so it is kept where it applies: in the owner's computed style,
// which a new cascade leaves alone for the properties set here. Setting a value (the map
// counter-scales every pin in each pinch frame) then touches the element only. A picture is kept
// as declared as well, since the computed one is what the panel resolved it to.
class InlineStyle
{
public:
    InlineStyle(Element& owner, ComputedStyle& computed) : _owner(owner), _computed(computed) {}
    InlineStyle(const InlineStyle&) = delete;
    InlineStyle& operator=(const InlineStyle&) = delete;

    bool IsSet(Property p) const { return _set & Bit(p); }
    // Drops the inline value; the sheets' value (or the initial one) applies again.
    void Unset(Property p);
    // The values set here.
    StyleValues declared() const;
    // Declares every value of `values` (a document's style attribute).
    void Assign(const StyleValues& values);
    // Sets every value set in `other` (a copy of an element takes its original's).
    void Assign(const InlineStyle& other);

    // SetWidth(Length::Percent(100)), SetDisplay(Display::None), SetTranslate({x, y, 0}), ...;
    // width(), display(), translate(), ...: the inline value, or the initial value when unset.
    // Setting the value already set changes nothing (and asks for no layout or drawing).
#define GARDEN_UI_X(id, field, css, type, init, flags, parser)                         \
    void Set##id(const type& value)                                                    \
    {                                                                                  \
        if (IsSet(Property::id) && Declared(_computed.field) == value) {               \
            return;                                                                    \
        }                                                                              \
        Keep(_computed.field, value);                                                  \
        _set |= Bit(Property::id);                                                     \
        Changed(Property::id);                                                         \
    }                                                                                  \
    const type& field() const                                                          \
    {                                                                                  \
        return IsSet(Property::id) ? Declared(_computed.field) : InitialStyle().field; \
    }
    GARDEN_UI_STYLE_PROPERTIES(GARDEN_UI_X)
#undef GARDEN_UI_X

    // A new cascade of the owner's style starts from scratch: the values set here are copied into
    // `aside` before it and put back into the computed style after it.
    void PutAside(ComputedStyle& aside) const;
    void PutBack(const ComputedStyle& aside) const;

private:
    static std::uint64_t Bit(Property p)
    {
        return std::uint64_t(1) << static_cast<int>(p);
    }
    // Where a set value is kept: in its computed field, but a picture as declared on its own.
    template <class T>
    const T& Declared(const T& computedField) const
    {
        return computedField;
    }
    const Picture& Declared(const Picture&) const
    {
        return *_picture;
    }
    template <class T>
    void Keep(T& computedField, const T& value)
    {
        computedField = value;
    }
    void Keep(Picture& computedField, const Picture& value);
    template <class Values>
    void AssignAll(const Values& values);
    void Changed(Property p);

    Element& _owner;
    ComputedStyle& _computed;           // the owner's
    std::uint64_t _set = 0;             // one bit per property set
    std::unique_ptr<Picture> _picture;  // as declared, while set
};

}  // namespace ui
