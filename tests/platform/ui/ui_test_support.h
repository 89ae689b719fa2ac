#pragma once

// Small helpers shared by the UI tests.
#include "platform/ui/element.h"
#include "platform/ui/geometry.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace ui {

inline void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
inline void PrintTo(const Vec2& v, std::ostream* os)
{
    *os << "(" << v.x << ", " << v.y << ")";
}

// Applies a style attribute ("width: 10px; ...") and fails the test on a bad one.
inline void SetStyle(Element& element, const std::string& style)
{
    auto error = element.SetAttribute("style", style);
    ASSERT_FALSE(error) << style << ": " << *error;
}

// A new element of type T named `name` with an inline style, added to `parent`.
template <class T = Element, class... Args>
T* AddChild(Element& parent, const std::string& name, const std::string& style, Args&&... args)
{
    auto child = std::make_unique<T>(std::forward<Args>(args)...);
    child->SetName(name);
    SetStyle(*child, style);
    return parent.Add(std::move(child));
}

inline ::testing::AssertionResult NearRect(const Rect& actual, const Rect& expected, float tolerance = 0.01f)
{
    auto near = [&](float a, float b) { return std::abs(a - b) <= tolerance; };
    if (near(actual.x, expected.x) && near(actual.y, expected.y) && near(actual.width, expected.width) &&
        near(actual.height, expected.height)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << ::testing::PrintToString(actual) << ", expected "
                                         << ::testing::PrintToString(expected);
}

inline ::testing::AssertionResult NearPoint(Vec2 actual, Vec2 expected, float tolerance = 0.01f)
{
    if (std::abs(actual.x - expected.x) <= tolerance && std::abs(actual.y - expected.y) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << ::testing::PrintToString(actual) << ", expected "
                                         << ::testing::PrintToString(expected);
}

}  // namespace ui
