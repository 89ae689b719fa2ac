#pragma once

#include <cstdint>

namespace ui {

enum class LengthUnit : std::uint8_t
{
    Px,
    Percent,
    Auto  // also "none" for max-width/max-height
};

// A length of the style: pixels, percent of a reference length, or auto.
struct Length
{
    float value = 0;
    LengthUnit unit = LengthUnit::Px;

    static constexpr Length Px(float v) { return {v, LengthUnit::Px}; }
    static constexpr Length Percent(float v) { return {v, LengthUnit::Percent}; }
    static constexpr Length Auto() { return {0, LengthUnit::Auto}; }

    bool IsAuto() const { return unit == LengthUnit::Auto; }
    // Pixels, with percent taken of `reference`; auto gives `otherwise`.
    float Resolve(float reference, float otherwise = 0) const
    {
        switch (unit) {
            case LengthUnit::Px:
                return value;
            case LengthUnit::Percent:
                return value * reference / 100;
            case LengthUnit::Auto:
                break;
        }
        return otherwise;
    }
    friend bool operator==(Length a, Length b) = default;
};

// A colour with components from 0 to 1.
struct Color
{
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;

    static constexpr Color Rgba8(int r, int g, int b, int a = 255)
    {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    static constexpr Color Transparent() { return {0, 0, 0, 0}; }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    friend bool operator==(Color a, Color b) = default;
};

// The point that scale and rotation turn about, in the element's own box.
struct TransformOrigin
{
    Length x = Length::Percent(50);
    Length y = Length::Percent(50);
    float z = 0;
    friend bool operator==(const TransformOrigin& a, const TransformOrigin& b) = default;
};

// display: none takes the element out of layout, drawing and picking.
enum class Display : std::uint8_t
{
    Flex,
    None
};

// visibility: hidden keeps the element's box but draws and picks nothing of it. Inherited.
enum class Visibility : std::uint8_t
{
    Visible,
    Hidden
};

enum class Position : std::uint8_t
{
    Relative,  // in the flex flow of its parent, then moved by left/top/right/bottom
    Absolute   // out of the flow, placed by left/top/right/bottom in the parent's padding box
};

enum class FlexDirection : std::uint8_t
{
    Column,
    ColumnReverse,
    Row,
    RowReverse
};

enum class FlexWrap : std::uint8_t
{
    NoWrap,
    Wrap
};

enum class Justify : std::uint8_t
{
    FlexStart,
    FlexEnd,
    Center,
    SpaceBetween,
    SpaceAround,
    SpaceEvenly
};

enum class Align : std::uint8_t
{
    Auto,  // align-self only: take the parent's align-items
    FlexStart,
    FlexEnd,
    Center,
    Stretch
};

// How the lines of a wrapping container share its cross size.
enum class AlignContent : std::uint8_t
{
    FlexStart,
    FlexEnd,
    Center,
    SpaceBetween,
    SpaceAround,
    SpaceEvenly,
    Stretch
};

enum class Overflow : std::uint8_t
{
    Visible,
    Hidden  // children are clipped to the padding box, for drawing and picking
};

// How a picture fills its box.
enum class ScaleMode : std::uint8_t
{
    StretchToFill,
    ScaleAndCrop,
    ScaleToFit
};

enum class TextAlign : std::uint8_t
{
    Left,
    Center,
    Right
};

enum class VerticalAlign : std::uint8_t
{
    Top,
    Middle,
    Bottom
};

// normal: text wraps at the box's width; nowrap: one line per '\n'.
enum class WhiteSpace : std::uint8_t
{
    Normal,
    NoWrap
};

}  // namespace ui
