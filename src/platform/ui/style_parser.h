#pragma once

#include "platform/ui/geometry.h"
#include "platform/ui/picture.h"
#include "platform/ui/style_types.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Parsers of CSS values, shared by style sheets, inline styles and document attributes. Each
// takes the whole (trimmed) value text and returns an error message, or nothing on success.
namespace ui {

std::string_view Trim(std::string_view text);
// Splits at white space and commas outside parentheses and quotes: "rgb(1, 2, 3) 4px" gives
// "rgb(1, 2, 3)" and "4px".
std::vector<std::string_view> SplitValue(std::string_view text);

using ParseError = std::optional<std::string>;

ParseError ParseNumber(std::string_view text, float& out);
// A number of at least 0 (flex-grow, flex-shrink).
ParseError ParseFactor(std::string_view text, float& out);
// "12px", or a bare number of pixels.
ParseError ParsePixels(std::string_view text, float& out);
// Pixels of at least 0 (border widths and radii, font size).
ParseError ParseExtent(std::string_view text, float& out);
// "45deg", "0.5turn", "1.2rad", or a bare number of degrees; to degrees.
ParseError ParseAngle(std::string_view text, float& out);
// "12px", "50%", "auto", or a bare number of pixels (offsets, margins).
ParseError ParseLength(std::string_view text, Length& out);
// A length of at least 0, or "auto" (width, height, flex-basis).
ParseError ParseSize(std::string_view text, Length& out);
// A length of at least 0, or "none" (max-width, max-height), kept as auto.
ParseError ParseMaxSize(std::string_view text, Length& out);
// A length of at least 0 and no keyword (min sizes, paddings, gaps).
ParseError ParseSpacing(std::string_view text, Length& out);
// "#rgb", "#rrggbb", "#rrggbbaa", "rgb(r, g, b)", "rgba(r, g, b, a)" (a from 0 to 1), or a name
// (transparent, black, white, gray, red, green, blue, yellow).
ParseError ParseColor(std::string_view text, Color& out);
// url("path"), url('path'), url(path), or none.
ParseError ParsePicture(std::string_view text, Picture& out);
// "x y [z]" in pixels, or none.
ParseError ParseTranslate(std::string_view text, Vec3& out);
// "x [y [z]]": lengths or left/center/right and top/center/bottom; a missing y is the centre.
ParseError ParseOrigin(std::string_view text, TransformOrigin& out);
ParseError ParseBool(std::string_view text, bool& out);
ParseError ParseInt(std::string_view text, int& out);

ParseError ParseKeyword(std::string_view text, Display& out);
ParseError ParseKeyword(std::string_view text, Visibility& out);
ParseError ParseKeyword(std::string_view text, Position& out);
ParseError ParseKeyword(std::string_view text, FlexDirection& out);
ParseError ParseKeyword(std::string_view text, FlexWrap& out);
ParseError ParseKeyword(std::string_view text, Justify& out);
// align-self: auto, flex-start, flex-end, center, stretch.
ParseError ParseKeyword(std::string_view text, Align& out);
// align-items: as align-self without auto.
ParseError ParseAlignItems(std::string_view text, Align& out);
ParseError ParseKeyword(std::string_view text, AlignContent& out);
ParseError ParseKeyword(std::string_view text, Overflow& out);
ParseError ParseKeyword(std::string_view text, ScaleMode& out);
ParseError ParseKeyword(std::string_view text, TextAlign& out);
ParseError ParseKeyword(std::string_view text, VerticalAlign& out);
ParseError ParseKeyword(std::string_view text, WhiteSpace& out);

}  // namespace ui
