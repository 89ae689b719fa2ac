/*
 * Implements the style properties: their table, the parsing of CSS declarations, and the two
 * stores of declared values. The per-property code is expanded from GARDEN_UI_STYLE_PROPERTIES, so
 * the enum, the table and the switches agree. Text goes from DeclareBlock through Declare to a
 * longhand or shorthand, whose parsed values end up in StyleValues, a bit mask with a packed
 * vector. InlineStyle instead writes straight into its owner's computed style and reports each
 * change to the owner; around a new cascade, PutAside and then PutBack carry its values over.
 */
#include "platform/ui/style.h"

#include "platform/ui/element.h"
#include "platform/ui/style_parser.h"

#include <array>

namespace ui {
namespace {

// In the order of Property, as both come from the same list; InfoOf and PropertyNamed rely on the
// index being the enum value.
constexpr std::array<PropertyInfo, kPropertyCount> kInfos = {{
#define GARDEN_UI_X(id, field, css, type, init, flags, parser) {css, static_cast<std::uint8_t>(flags)},
    GARDEN_UI_STYLE_PROPERTIES(GARDEN_UI_X)
#undef GARDEN_UI_X
}};

// One declaration of a longhand property; nothing is declared on failure.
std::optional<std::string> DeclareLonghand(Property property, std::string_view text, StyleValues& out)
{
    switch (property) {
// The value is parsed into a local first and reaches `out` only on success. The local's type tells
// a parser shared by several properties, such as Keyword, what to read.
#define GARDEN_UI_X(id, field, css, type, init, flags, parser) \
    case Property::id: {                                       \
        type value{};                                          \
        if (auto error = Parse##parser(text, value)) {         \
            return error;                                      \
        }                                                      \
        out.Set##id(value);                                    \
        return std::nullopt;                                   \
    }
        GARDEN_UI_STYLE_PROPERTIES(GARDEN_UI_X)
#undef GARDEN_UI_X
        case Property::Count:
            break;
    }
    return "no such property";
}

// Shorthands of two or four longhands, in CSS order (top, right, bottom, left; corners from the
// top-left; rows, then columns).
struct Shorthand
{
    std::string_view name;
    std::array<Property, 4> longhands;
    // Only the first `count` longhands are meant: the entries that gap leaves out are zero, which
    // is itself a valid Property, so loops must stop at count.
    size_t count = 4;
};
constexpr std::array<Shorthand, 5> kShorthands = {{
    {"margin", {Property::MarginTop, Property::MarginRight, Property::MarginBottom, Property::MarginLeft}},
    {"padding",
     {Property::PaddingTop, Property::PaddingRight, Property::PaddingBottom, Property::PaddingLeft}},
    {"border-width",
     {Property::BorderTopWidth, Property::BorderRightWidth, Property::BorderBottomWidth,
      Property::BorderLeftWidth}},
    {"border-radius",
     {Property::BorderTopLeftRadius, Property::BorderTopRightRadius, Property::BorderBottomRightRadius,
      Property::BorderBottomLeftRadius}},
    {"gap", {Property::RowGap, Property::ColumnGap}, 2},
}};

std::optional<std::string> DeclareShorthand(const Shorthand& shorthand, std::string_view text,
                                            StyleValues& out)
{
    const std::vector<std::string_view> parts = SplitValue(text);
    if (parts.empty() || parts.size() > shorthand.count) {
        return "expected 1 to " + std::to_string(shorthand.count) + " values, got " +
               std::to_string(parts.size());
    }
    // Which given value each longhand takes, by the number of values.
    static constexpr int kPick[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
    // Collected apart and merged once all have parsed, so a bad third value leaves `out` as it
    // was.
    StyleValues longhands;
    for (size_t i = 0; i < shorthand.count; ++i) {
        // With "1px 2px 3px" the row is {0, 1, 2, 1}: top 1px, right 2px, bottom 3px, and left
        // takes the right's 2px. For gap, one value serves both rows and columns.
        if (auto error =
                DeclareLonghand(shorthand.longhands[i], parts[kPick[parts.size() - 1][i]], longhands)) {
            return error;
        }
    }
    out.Merge(longhands);
    return std::nullopt;
}

}  // namespace

const PropertyInfo& InfoOf(Property property)
{
    return kInfos[static_cast<size_t>(property)];
}

std::optional<Property> PropertyNamed(std::string_view name)
{
    for (size_t i = 0; i < kInfos.size(); ++i) {
        if (kInfos[i].name == name) {
            return static_cast<Property>(i);
        }
    }
    return std::nullopt;
}

const ComputedStyle& InitialStyle()
{
    // Lives until the program ends, so getters can return references into it for properties that
    // are not set.
    static const ComputedStyle initial;
    return initial;
}

void CopyProperty(Property p, const ComputedStyle& from, ComputedStyle& to)
{
    switch (p) {
#define GARDEN_UI_X(id, field, css, type, init, flags, parser) \
    case Property::id:                                         \
        to.field = from.field;                                 \
        break;
        GARDEN_UI_STYLE_PROPERTIES(GARDEN_UI_X)
#undef GARDEN_UI_X
        case Property::Count:
            break;
    }
}

namespace {

// Puts a declared value in its property's field.
void Assign(Property p, const StyleValue& value, ComputedStyle& target)
{
    switch (p) {
// std::get throws on another type; it holds here because each Set call stores exactly the type
// listed for its property.
#define GARDEN_UI_X(id, field, css, type, init, flags, parser) \
    case Property::id:                                         \
        target.field = std::get<type>(value);                  \
        break;
        GARDEN_UI_STYLE_PROPERTIES(GARDEN_UI_X)
#undef GARDEN_UI_X
        case Property::Count:
            break;
    }
}

}  // namespace

void StyleValues::Put(Property p, StyleValue value)
{
    // The slot is the number of declared properties before p. With bits 2 and 5 set, property 3
    // gets slot 1 and is inserted between them, which keeps the values in the order of Property.
    const auto at = _values.begin() + static_cast<std::ptrdiff_t>(Slot(p));
    if (IsSet(p)) {
        *at = std::move(value);
    } else {
        _values.insert(at, std::move(value));
        _set |= Bit(p);
    }
}

void StyleValues::Unset(Property p)
{
    if (IsSet(p)) {
        // Erasing moves the later values down by one, just as their slots drop once the bit is
        // cleared.
        _values.erase(_values.begin() + static_cast<std::ptrdiff_t>(Slot(p)));
        _set &= ~Bit(p);
    }
}

void StyleValues::ApplyTo(ComputedStyle& target) const
{
    size_t slot = 0;
    // Takes the lowest set bit, then clears it with bits & (bits - 1). That is the order of the
    // values, so the slot simply counts along: bits 2 and 5 read slots 0 and 1.
    for (std::uint64_t bits = _set; bits != 0; bits &= bits - 1) {
        Assign(static_cast<Property>(std::countr_zero(bits)), _values[slot++], target);
    }
}

void StyleValues::ApplyTo(Property p, ComputedStyle& target) const
{
    if (IsSet(p)) {
        Assign(p, _values[Slot(p)], target);
    }
}

void StyleValues::Merge(const StyleValues& other)
{
    size_t slot = 0;
    for (std::uint64_t bits = other._set; bits != 0; bits &= bits - 1) {
        // `slot` is the place in the other's values; Put works out ours, which differs when other
        // properties are declared here.
        Put(static_cast<Property>(std::countr_zero(bits)), other._values[slot++]);
    }
}

std::optional<std::string> StyleValues::Declare(std::string_view name, std::string_view value)
{
    value = Trim(value);
    if (value.empty()) {
        return "empty value for '" + std::string(name) + "'";
    }
    std::optional<std::string> error;
    // Longhands come first; a name that is not a property may still be a shorthand.
    if (auto property = PropertyNamed(name)) {
        error = DeclareLonghand(*property, value, *this);
    } else {
        const Shorthand* shorthand = nullptr;
        for (const auto& s : kShorthands) {
            if (s.name == name) {
                shorthand = &s;
            }
        }
        if (!shorthand) {
            return "unknown property '" + std::string(name) + "'";
        }
        error = DeclareShorthand(*shorthand, value, *this);
    }
    if (error) {
        return "bad value '" + std::string(value) + "' for '" + std::string(name) + "': " + *error;
    }
    return std::nullopt;
}

std::optional<std::string> StyleValues::DeclareBlock(std::string_view block, size_t* errorAt)
{
    // Gathers the whole block, so that an error in a later declaration also drops the good ones
    // before it.
    StyleValues declared;
    size_t start = 0;
    char quote = 0;
    int depth = 0;
    for (size_t i = 0; i <= block.size(); ++i) {
        // The step past the end acts as a semicolon, so a last declaration without its own is
        // parsed too.
        const char c = i < block.size() ? block[i] : ';';
        // Within quotes only the matching quote counts: semicolons, colons and parentheses there
        // are plain text.
        if (quote) {
            quote = c == quote ? 0 : quote;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && depth > 0) {
            --depth;
        }
        // A semicolon inside parentheses belongs to the value and ends nothing.
        if (c != ';' || depth > 0) {
            continue;
        }
        const std::string_view declaration = block.substr(start, i - start);
        const size_t skip = declaration.find_first_not_of(" \t\r\n");
        // The offset reported skips leading blanks: in "width: 5px;  bad" the second declaration
        // starts at 11, but the error is at 13.
        const size_t at = start + (skip == std::string_view::npos ? 0 : skip);
        start = i + 1;
        // Passes over what a doubled or trailing semicolon leaves.
        if (Trim(declaration).empty()) {
            continue;
        }
        std::optional<std::string> error;
        // The first colon separates name and value, so the value may hold more of them.
        const size_t colon = declaration.find(':');
        if (colon == std::string_view::npos) {
            error = "expected 'property: value', got '" + std::string(Trim(declaration)) + "'";
        } else {
            error = declared.Declare(Trim(declaration.substr(0, colon)), declaration.substr(colon + 1));
        }
        if (error) {
            if (errorAt) {
                *errorAt = at;
            }
            return error;
        }
    }
    // The open quote has swallowed the rest of the block, the closing semicolon included, so this
    // text was never parsed.
    if (quote) {
        if (errorAt) {
            *errorAt = start;
        }
        return std::string("unclosed quote");
    }
    // Within the block a repeated property has already taken its last value; these now replace
    // ours.
    Merge(declared);
    return std::nullopt;
}

void InlineStyle::Unset(Property p)
{
    if (!IsSet(p)) {
        return;
    }
    // Cleared before the owner hears of it, so the owner finds the property unset. The computed
    // field itself is not reset here.
    _set &= ~Bit(p);
    if (p == Property::BackgroundImage) {
        // Goes together with its bit: while the bit is set, Declared() dereferences the picture.
        _picture.reset();
    }
    Changed(p);
}

StyleValues InlineStyle::declared() const
{
    StyleValues values;
// The getters give the picture as declared, not the one the panel resolved.
#define GARDEN_UI_X(id, field, css, type, init, flags, parser) \
    if (IsSet(Property::id)) {                                 \
        values.Set##id(field());                               \
    }
    GARDEN_UI_STYLE_PROPERTIES(GARDEN_UI_X)
#undef GARDEN_UI_X
    return values;
}

template <class Values>
void InlineStyle::AssignAll(const Values& values)
{
// Works for both kinds of source, as they share IsSet and the getters. Unlike the setters it does
// not compare first, so the owner is told of each value, even an equal one.
#define GARDEN_UI_X(id, field, css, type, init, flags, parser) \
    if (values.IsSet(Property::id)) {                          \
        Keep(_computed.field, values.field());                 \
        _set |= Bit(Property::id);                             \
        Changed(Property::id);                                 \
    }
    GARDEN_UI_STYLE_PROPERTIES(GARDEN_UI_X)
#undef GARDEN_UI_X
}

void InlineStyle::Assign(const StyleValues& values)
{
    AssignAll(values);
}

void InlineStyle::Assign(const InlineStyle& other)
{
    AssignAll(other);
}

void InlineStyle::PutAside(ComputedStyle& aside) const
{
    // The background image is left out: its computed field may hold the resolved picture, while
    // the declared one stays in _picture throughout.
    for (std::uint64_t bits = _set & ~Bit(Property::BackgroundImage); bits != 0; bits &= bits - 1) {
        CopyProperty(static_cast<Property>(std::countr_zero(bits)), _computed, aside);
    }
}

void InlineStyle::PutBack(const ComputedStyle& aside) const
{
    // Reads the same bits that PutAside wrote, so no inline value may be set or unset between the
    // two calls.
    for (std::uint64_t bits = _set & ~Bit(Property::BackgroundImage); bits != 0; bits &= bits - 1) {
        CopyProperty(static_cast<Property>(std::countr_zero(bits)), aside, _computed);
    }
    if (_picture) {
        _computed.backgroundImage = *_picture;
    }
}

// This overload wins over the template for pictures, and leaves the computed field alone.
void InlineStyle::Keep(Picture& /*computedField*/, const Picture& value)
{
    // The computed picture follows as the owner resolves it.
    if (_picture) {
        *_picture = value;
    } else {
        _picture = std::make_unique<Picture>(value);
    }
}

void InlineStyle::Changed(Property p)
{
    // Called once the value and its bit are up to date, so the owner can read the new state at
    // once.
    _owner.InlineChanged(p);
}

}  // namespace ui
