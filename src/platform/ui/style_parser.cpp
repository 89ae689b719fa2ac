/*
 * Turns the text of style values into numbers, lengths, colours, pictures, vectors and enum
 * values. The numeric parsers strip a unit with ConsumeSuffix and pass the rest to Number, which
 * must use up all of it, so stray characters around a value make it fail. Values with several
 * parts are first cut by SplitValue or FunctionArguments, and each piece then goes to a simpler
 * parser. Enum parsers hold only a table and leave the search and the error text to Keyword. An
 * empty ParseError means success. Split and trimmed pieces are views into the caller's text, so
 * that text must outlive them, and the only state kept between calls is constant tables.
 */
#include "platform/ui/style_parser.h"

#include "platform/engine/hex_digit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace ui {
namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Shortens the caller's view only on a match, so callers can try one suffix after another on the
// same text. White space before the suffix stays: "50 %" becomes "50 ", which Number then refuses.
bool ConsumeSuffix(std::string_view& text, std::string_view suffix)
{
    if (text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix) {
        text.remove_suffix(suffix.size());
        return true;
    }
    return false;
}

// The number that fills all of `text`.
std::optional<float> Number(std::string_view text)
{
    // std::from_chars takes a minus sign but no leading plus, so the plus is removed first.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    float value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses a number followed by anything else: "12em" stops after "12". The errc
    // test covers text with no number and values out of float range, and isfinite is needed
    // because from_chars also reads "inf" and "nan".
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Looks for an exact, case-sensitive match and leaves `out` alone if there is none. N is deduced
// from the table, so a new row needs no other change, and the row also appears in the error
// message.
template <class E, size_t N>
ParseError Keyword(std::string_view text, E& out, const std::pair<std::string_view, E> (&table)[N])
{
    for (const auto& [name, value] : table) {
        if (name == text) {
            out = value;
            return std::nullopt;
        }
    }
    // Built only on failure, in table order: the Display table gives "expected one of flex, none".
    std::string expected;
    for (const auto& entry : table) {
        expected += (expected.empty() ? "" : ", ") + std::string(entry.first);
    }
    return "expected one of " + expected;
}

// The arguments of "name(...)", split at commas.
std::optional<std::vector<std::string_view>> FunctionArguments(std::string_view text, std::string_view name)
{
    // The minimum size covers the name and both parentheses, which keeps text[name.size()] in
    // range and the subtraction below from wrapping. An empty optional means only that the text is
    // not this function, so the caller can try another form.
    if (text.size() < name.size() + 2 || text.substr(0, name.size()) != name || text[name.size()] != '(' ||
        text.back() != ')') {
        return std::nullopt;
    }
    std::string_view inside = text.substr(name.size() + 1, text.size() - name.size() - 2);
    std::vector<std::string_view> arguments;
    // There is one more argument than there are commas, and empty ones are kept: "rgb()" gives a
    // single empty argument and "rgb(1,2,)" gives three, the last empty. Commas are not matched
    // against nested parentheses here.
    while (true) {
        size_t comma = inside.find(',');
        arguments.push_back(Trim(inside.substr(0, comma)));
        if (comma == std::string_view::npos) {
            break;
        }
        inside.remove_prefix(comma + 1);
    }
    return arguments;
}

ParseError HexColor(std::string_view hex, Color& out)
{
    // This check also bounds the loop below, which writes one entry per character into digits[8].
    if (hex.size() != 3 && hex.size() != 6 && hex.size() != 8) {
        return "a colour has 3, 6 or 8 hex digits";
    }
    int digits[8];
    for (size_t i = 0; i < hex.size(); ++i) {
        if ((digits[i] = engine::HexDigit(hex[i])) < 0) {
            return "bad hex digit";
        }
    }
    if (hex.size() == 3) {
        // A short digit stands for the same digit twice, and d * 16 + d is d * 17: "a" gives 170,
        // the same as "aa".
        out = Color::Rgba8(digits[0] * 17, digits[1] * 17, digits[2] * 17);
    } else {
        // Joins the i-th pair of digits: "80" gives 8 * 16 + 0 = 128. Six digits have no fourth
        // pair, so alpha is then 255.
        auto byte = [&](int i) { return digits[2 * i] * 16 + digits[2 * i + 1]; };
        out = Color::Rgba8(byte(0), byte(1), byte(2), hex.size() == 8 ? byte(3) : 255);
    }
    return std::nullopt;
}

// Gathers all four channels on a 0 to 255 scale and divides once at the end. They stay floats, so
// 50% becomes 127.5 and is not rounded to a whole step.
ParseError RgbColor(const std::vector<std::string_view>& arguments, bool alpha, Color& out)
{
    if (arguments.size() != (alpha ? 4u : 3u)) {
        return alpha ? "rgba() takes 4 values" : "rgb() takes 3 values";
    }
    float channels[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < 3; ++i) {
        // A copy of the view, because ConsumeSuffix shortens it; the error message below still
        // quotes the argument with its percent sign.
        std::string_view arg = arguments[i];
        const bool percent = ConsumeSuffix(arg, "%");
        auto value = Number(arg);
        if (!value) {
            return "bad colour channel '" + std::string(arguments[i]) + "'";
        }
        // Values out of range are clamped, not refused: 300 becomes 255 and -5 becomes 0. Each
        // channel decides for itself whether it is a percentage, so the two forms can be mixed.
        channels[i] = std::clamp(percent ? *value * 2.55f : *value, 0.0f, 255.0f);
    }
    if (alpha) {
        // Alpha goes straight to Number, so a percentage is an error here. 0.5 becomes 127.5 and
        // the final division brings it back to 0.5.
        auto value = Number(arguments[3]);
        if (!value) {
            return "bad alpha '" + std::string(arguments[3]) + "'";
        }
        channels[3] = std::clamp(*value, 0.0f, 1.0f) * 255;
    }
    out = {channels[0] / 255, channels[1] / 255, channels[2] / 255, channels[3] / 255};
    return std::nullopt;
}

// The keyword a kind of length takes besides px and %.
enum LengthKeyword
{
    // The values index kExpected in LengthOf, so their order must match the order of the messages
    // there.
    kNoKeyword,
    kAutoKeyword,
    kNoneKeyword  // "none", kept as auto
};

// The common body of ParseLength, ParseSize, ParseMaxSize and ParseSpacing, which differ only in
// the keyword they allow and in whether a negative number passes. `out` is written only on
// success.
ParseError LengthOf(std::string_view text, Length& out, LengthKeyword keyword, bool negative)
{
    if ((keyword == kAutoKeyword && text == "auto") || (keyword == kNoneKeyword && text == "none")) {
        out = Length::Auto();
        return std::nullopt;
    }
    // At most one unit is removed, so "12px%" loses its percent sign and then fails in Number on
    // "12px". A bare number counts as pixels.
    const bool percent = ConsumeSuffix(text, "%");
    if (!percent) {
        ConsumeSuffix(text, "px");
    }
    auto value = Number(text);
    if (!value) {
        static constexpr std::string_view kExpected[] = {"expected a length (12px, 50%)",
                                                         "expected a length (12px, 50%, auto)",
                                                         "expected a length (12px, 50%, none)"};
        const std::string expected(kExpected[keyword]);
        // A keyword that belongs to another kind of length gets a clearer message: "auto" given to
        // ParseSpacing yields "'auto' is not supported here; expected a length (12px, 50%)".
        if (text == "auto" || text == "none") {
            return "'" + std::string(text) + "' is not supported here; " + expected;
        }
        return expected;
    }
    if (*value < 0 && !negative) {
        return "a length here must not be negative";
    }
    out = percent ? Length::Percent(*value) : Length::Px(*value);
    return std::nullopt;
}

// A value of `parse` that must not be negative.
ParseError NotNegative(std::string_view text, float& out, ParseError (*parse)(std::string_view, float&))
{
    // Parsed into a local so that a negative value is refused before it can reach the caller's
    // `out`.
    float value = 0;
    if (auto error = parse(text, value)) {
        return error;
    }
    if (value < 0) {
        return "must not be negative";
    }
    out = value;
    return std::nullopt;
}

// An origin coordinate: a length or a keyword of its axis.
ParseError OriginPart(std::string_view text, bool horizontal, Length& out)
{
    static const std::pair<std::string_view, float> kHorizontal[] = {
        {"left", 0}, {"center", 50}, {"right", 100}};
    static const std::pair<std::string_view, float> kVertical[] = {
        {"top", 0}, {"center", 50}, {"bottom", 100}};
    // The conditional can pick between the two arrays only because they have the same type, length
    // included; both tables need the same number of rows.
    for (const auto& [name, percent] : horizontal ? kHorizontal : kVertical) {
        if (name == text) {
            out = Length::Percent(percent);
            return std::nullopt;
        }
    }
    // ParseLength also accepts "auto", which has no meaning as a coordinate, so it is turned down
    // afterwards. By then `out` may already hold auto, which is why ParseOrigin passes in fields
    // of a local. Negative lengths are allowed.
    if (auto error = ParseLength(text, out); error || out.IsAuto()) {
        return "bad origin '" + std::string(text) + "'";
    }
    return std::nullopt;
}

}  // namespace

// Returns a narrower view of the same characters without copying; text that is all white space
// gives an empty view.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Scans once, tracking the open quote, the parenthesis depth and the start of the current part
// (npos while between parts). Runs of separators yield no empty parts, so "1px,, 2px" gives two,
// unlike FunctionArguments, which keeps empty arguments.
std::vector<std::string_view> SplitValue(std::string_view text)
{
    std::vector<std::string_view> parts;
    int depth = 0;
    char quote = 0;
    size_t start = std::string_view::npos;
    // The extra step at text.size() reads a made-up space, so that a part reaching the end of the
    // text is pushed too: "4px" is pushed at i = 3.
    for (size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        // Decided from the state before this character is applied, so the space and commas inside
        // "rgb(1, 2, 3)" are seen at depth 1 and do not split it.
        const bool separator = !quote && depth == 0 && (IsSpace(c) || c == ',');
        if (!separator && start == std::string_view::npos) {
            start = i;
        }
        // Inside a quote only the same quote character has an effect, so parentheses there are not
        // counted. A ")" with nothing open is ignored, which keeps the depth from going below 0.
        if (quote) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && depth > 0) {
            --depth;
        }
        if (separator && start != std::string_view::npos) {
            parts.push_back(text.substr(start, i - start));
            start = std::string_view::npos;
        }
    }
    return parts;
}

ParseError ParseNumber(std::string_view text, float& out)
{
    auto value = Number(text);
    if (!value) {
        return "expected a number";
    }
    out = *value;
    return std::nullopt;
}

ParseError ParsePixels(std::string_view text, float& out)
{
    // The result is ignored because a bare number means pixels as well. A percent sign is not
    // removed, so percentages fail in Number.
    ConsumeSuffix(text, "px");
    auto value = Number(text);
    if (!value) {
        return "expected pixels (12px)";
    }
    out = *value;
    return std::nullopt;
}

ParseError ParseFactor(std::string_view text, float& out)
{
    return NotNegative(text, out, ParseNumber);
}

ParseError ParseExtent(std::string_view text, float& out)
{
    return NotNegative(text, out, ParsePixels);
}

ParseError ParseAngle(std::string_view text, float& out)
{
    float toDegrees = 1;
    // "grad" must be tried before "rad", since it ends in "rad": "100grad" would otherwise leave
    // "100g" and fail. As written it gives 100 * 0.9 = 90 degrees. The "deg" branch is empty
    // because removing the suffix is all it has to do.
    if (ConsumeSuffix(text, "deg")) {
    } else if (ConsumeSuffix(text, "grad")) {
        toDegrees = 0.9f;
    } else if (ConsumeSuffix(text, "rad")) {
        toDegrees = 57.29578f;
    } else if (ConsumeSuffix(text, "turn")) {
        toDegrees = 360;
    }
    auto value = Number(text);
    if (!value) {
        return "expected an angle (45deg)";
    }
    // The angle is not wrapped to one turn: "2turn" gives 720.
    out = *value * toDegrees;
    return std::nullopt;
}

ParseError ParseLength(std::string_view text, Length& out)
{
    return LengthOf(text, out, kAutoKeyword, true);
}

ParseError ParseSize(std::string_view text, Length& out)
{
    return LengthOf(text, out, kAutoKeyword, false);
}

ParseError ParseMaxSize(std::string_view text, Length& out)
{
    return LengthOf(text, out, kNoneKeyword, false);
}

ParseError ParseSpacing(std::string_view text, Length& out)
{
    return LengthOf(text, out, kNoKeyword, false);
}

// Tries the forms in turn. Once the text has the shape of one form, that form's own error is
// returned; text that fits none gets the general message at the end. Names are matched exactly, in
// lower case.
ParseError ParseColor(std::string_view text, Color& out)
{
    static const std::pair<std::string_view, Color> kNames[] = {
        {"transparent", Color::Transparent()},
        {"black", Color::Black()},
        {"white", Color::White()},
        {"gray", Color::Rgba8(128, 128, 128)},
        {"grey", Color::Rgba8(128, 128, 128)},
        {"red", Color::Rgba8(255, 0, 0)},
        {"green", Color::Rgba8(0, 128, 0)},
        {"blue", Color::Rgba8(0, 0, 255)},
        {"yellow", Color::Rgba8(255, 255, 0)},
    };
    if (!text.empty() && text.front() == '#') {
        return HexColor(text.substr(1), out);
    }
    // The order of these two tests is free: FunctionArguments wants "(" right after the name, so
    // "rgba(" does not match "rgb".
    if (auto arguments = FunctionArguments(text, "rgba")) {
        return RgbColor(*arguments, true, out);
    }
    if (auto arguments = FunctionArguments(text, "rgb")) {
        return RgbColor(*arguments, false, out);
    }
    for (const auto& [name, color] : kNames) {
        if (name == text) {
            out = color;
            return std::nullopt;
        }
    }
    return "expected a colour (#rgb, #rrggbb, #rrggbbaa, rgb(), rgba() or a name)";
}

ParseError ParsePicture(std::string_view text, Picture& out)
{
    if (text == "none") {
        out = Picture();
        return std::nullopt;
    }
    // Five characters are the shortest match, "url()", which makes the length passed to substr 0
    // at least; it is then refused as empty.
    if (text.size() < 5 || text.substr(0, 4) != "url(" || text.back() != ')') {
        return "expected url(\"path\") or none";
    }
    std::string_view path = Trim(text.substr(4, text.size() - 5));
    // At least two characters are needed so that size() - 2 cannot wrap. White space around the
    // quotes has been trimmed by now, while white space inside them stays part of the path.
    if (path.size() >= 2 && (path.front() == '"' || path.front() == '\'')) {
        if (path.back() != path.front()) {
            return "unclosed quote in url()";
        }
        path = path.substr(1, path.size() - 2);
    }
    if (path.empty()) {
        return "empty url()";
    }
    out = Picture(std::string(path));
    return std::nullopt;
}

ParseError ParseTranslate(std::string_view text, Vec3& out)
{
    if (text == "none") {
        out = Vec3();
        return std::nullopt;
    }
    const auto parts = SplitValue(text);
    if (parts.empty() || parts.size() > 3) {
        return "expected 1 to 3 pixel values";
    }
    // Parts left out stay 0: "10px 5px" gives (10, 5, 0). `out` is set only after every part has
    // parsed.
    float values[3] = {0, 0, 0};
    for (size_t i = 0; i < parts.size(); ++i) {
        if (auto error = ParsePixels(parts[i], values[i])) {
            return error;
        }
    }
    out = {values[0], values[1], values[2]};
    return std::nullopt;
}

ParseError ParseOrigin(std::string_view text, TransformOrigin& out)
{
    auto parts = SplitValue(text);
    if (parts.empty() || parts.size() > 3) {
        return "expected 1 to 3 values";
    }
    // "top left" names the vertical side first.
    if (parts.size() >= 2 && (parts[0] == "top" || parts[0] == "bottom")) {
        // Puts the horizontal part first, as the code below expects: "top 10px" becomes x = 10px,
        // y = top.
        std::swap(parts[0], parts[1]);
    }
    // Filled in step by step and copied out only at the end, so an error in a later part leaves
    // the caller's value alone. A missing y or z keeps what TransformOrigin starts with.
    TransformOrigin origin;
    if (auto error = OriginPart(parts[0], true, origin.x)) {
        return error;
    }
    if (parts.size() >= 2) {
        if (auto error = OriginPart(parts[1], false, origin.y)) {
            return error;
        }
    }
    if (parts.size() == 3) {
        // The third part is a plain pixel value; OriginPart's keywords and percentages do not
        // apply to it.
        if (auto error = ParsePixels(parts[2], origin.z)) {
            return error;
        }
    }
    out = origin;
    return std::nullopt;
}

ParseError ParseBool(std::string_view text, bool& out)
{
    if (text == "true") {
        out = true;
    } else if (text == "false") {
        out = false;
    } else {
        return "expected true or false";
    }
    return std::nullopt;
}

// Reads decimal digits with an optional minus sign. "1.5" is refused because parsing stops at the
// point, and a number too large for int is refused through the error code.
ParseError ParseInt(std::string_view text, int& out)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return "expected a whole number";
    }
    return std::nullopt;
}

// The ParseKeyword overloads are chosen by the type of `out`, so the same word can mean different
// things: "hidden" is found in both the Visibility and the Overflow table.
ParseError ParseKeyword(std::string_view text, Display& out)
{
    static const std::pair<std::string_view, Display> k[] = {{"flex", Display::Flex},
                                                             {"none", Display::None}};
    return Keyword(text, out, k);
}

ParseError ParseKeyword(std::string_view text, Visibility& out)
{
    static const std::pair<std::string_view, Visibility> k[] = {{"visible", Visibility::Visible},
                                                                {"hidden", Visibility::Hidden}};
    return Keyword(text, out, k);
}

ParseError ParseKeyword(std::string_view text, Position& out)
{
    static const std::pair<std::string_view, Position> k[] = {{"relative", Position::Relative},
                                                              {"absolute", Position::Absolute}};
    return Keyword(text, out, k);
}

ParseError ParseKeyword(std::string_view text, FlexDirection& out)
{
    static const std::pair<std::string_view, FlexDirection> k[] = {
        {"column", FlexDirection::Column},
        {"column-reverse", FlexDirection::ColumnReverse},
        {"row", FlexDirection::Row},
        {"row-reverse", FlexDirection::RowReverse}};
    return Keyword(text, out, k);
}

ParseError ParseKeyword(std::string_view text, FlexWrap& out)
{
    static const std::pair<std::string_view, FlexWrap> k[] = {{"nowrap", FlexWrap::NoWrap},
                                                              {"wrap", FlexWrap::Wrap}};
    return Keyword(text, out, k);
}

ParseError ParseKeyword(std::string_view text, Justify& out)
{
    static const std::pair<std::string_view, Justify> k[] = {{"flex-start", Justify::FlexStart},
                                                             {"flex-end", Justify::FlexEnd},
                                                             {"center", Justify::Center},
                                                             {"space-between", Justify::SpaceBetween},
                                                             {"space-around", Justify::SpaceAround},
                                                             {"space-evenly", Justify::SpaceEvenly}};
    return Keyword(text, out, k);
}

ParseError ParseKeyword(std::string_view text, Align& out)
{
    static const std::pair<std::string_view, Align> k[] = {{"auto", Align::Auto},
                                                           {"flex-start", Align::FlexStart},
                                                           {"flex-end", Align::FlexEnd},
                                                           {"center", Align::Center},
                                                           {"stretch", Align::Stretch}};
    return Keyword(text, out, k);
}

// Needs a name of its own because it fills the same Align type as the overload above, so
// overloading could not tell them apart. Without the "auto" row, that word is an error and is
// missing from the list in the message.
ParseError ParseAlignItems(std::string_view text, Align& out)
{
    static const std::pair<std::string_view, Align> k[] = {{"flex-start", Align::FlexStart},
                                                           {"flex-end", Align::FlexEnd},
                                                           {"center", Align::Center},
                                                           {"stretch", Align::Stretch}};
    return Keyword(text, out, k);
}

// Two keywords share one value here, so the enum alone cannot tell whether "normal" or "stretch"
// was written.
ParseError ParseKeyword(std::string_view text, AlignContent& out)
{
    // "normal" is what a flex container does without the property: stretch.
    static const std::pair<std::string_view, AlignContent> k[] = {
        {"flex-start", AlignContent::FlexStart},
        {"flex-end", AlignContent::FlexEnd},
        {"center", AlignContent::Center},
        {"space-between", AlignContent::SpaceBetween},
        {"space-around", AlignContent::SpaceAround},
        {"space-evenly", AlignContent::SpaceEvenly},
        {"stretch", AlignContent::Stretch},
        {"normal", AlignContent::Stretch}};
    return Keyword(text, out, k);
}

ParseError ParseKeyword(std::string_view text, Overflow& out)
{
    static const std::pair<std::string_view, Overflow> k[] = {{"visible", Overflow::Visible},
                                                              {"hidden", Overflow::Hidden}};
    return Keyword(text, out, k);
}

ParseError ParseKeyword(std::string_view text, ScaleMode& out)
{
    static const std::pair<std::string_view, ScaleMode> k[] = {{"stretch-to-fill", ScaleMode::StretchToFill},
                                                               {"scale-and-crop", ScaleMode::ScaleAndCrop},
                                                               {"scale-to-fit", ScaleMode::ScaleToFit}};
    return Keyword(text, out, k);
}

ParseError ParseKeyword(std::string_view text, TextAlign& out)
{
    static const std::pair<std::string_view, TextAlign> k[] = {
        {"left", TextAlign::Left}, {"center", TextAlign::Center}, {"right", TextAlign::Right}};
    return Keyword(text, out, k);
}

ParseError ParseKeyword(std::string_view text, VerticalAlign& out)
{
    static const std::pair<std::string_view, VerticalAlign> k[] = {
        {"top", VerticalAlign::Top}, {"middle", VerticalAlign::Middle}, {"bottom", VerticalAlign::Bottom}};
    return Keyword(text, out, k);
}

ParseError ParseKeyword(std::string_view text, WhiteSpace& out)
{
    static const std::pair<std::string_view, WhiteSpace> k[] = {{"normal", WhiteSpace::Normal},
                                                                {"nowrap", WhiteSpace::NoWrap}};
    return Keyword(text, out, k);
}

}  // namespace ui
