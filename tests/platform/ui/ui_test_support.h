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

// Fails the test where `copy` and `made` differ in anything a document or a setter gives an
// element: kind, name, classes, every declared inline value and, once resolved, every computed
// one, sheets, picking, focus, content, layout, and the same down their children.
inline void ExpectSameElement(const Element& copy, const Element& made, const std::string& where)
{
    ASSERT_EQ(copy.typeName(), made.typeName()) << where;
    EXPECT_EQ(copy.name(), made.name()) << where;
    EXPECT_EQ(copy.classes(), made.classes()) << where;
#define GARDEN_UI_X(id, field, css, type, init, flags, parser)                                         \
    EXPECT_EQ(copy.style().IsSet(Property::id), made.style().IsSet(Property::id)) << where << " " css; \
    EXPECT_TRUE(copy.style().field() == made.style().field()) << where << " inline " css;              \
    EXPECT_TRUE(copy.computedStyle().field == made.computedStyle().field) << where << " computed " css;
    GARDEN_UI_STYLE_PROPERTIES(GARDEN_UI_X)
#undef GARDEN_UI_X
    EXPECT_EQ(copy.styleSheets(), made.styleSheets()) << where;
    EXPECT_EQ(copy.pickingMode(), made.pickingMode()) << where;
    EXPECT_EQ(copy.focusable(), made.focusable()) << where;
    EXPECT_EQ(copy.mayHaveContent(), made.mayHaveContent()) << where;
    const ElementContent a = copy.content(), b = made.content();
    EXPECT_EQ(a.kind, b.kind) << where;
    EXPECT_EQ(a.text, b.text) << where;
    EXPECT_EQ(a.picture ? a.picture->path : "", b.picture ? b.picture->path : "") << where;
    EXPECT_EQ(a.scaleMode, b.scaleMode) << where;
    EXPECT_EQ(a.tint, b.tint) << where;
    EXPECT_EQ(copy.layout(), made.layout()) << where;
    EXPECT_EQ(copy.HasCallbacks(EventType::Click), made.HasCallbacks(EventType::Click)) << where;
    ASSERT_EQ(copy.hierarchyChildCount(), made.hierarchyChildCount()) << where;
    for (int i = 0; i < copy.hierarchyChildCount(); ++i) {
        ExpectSameElement(*copy.HierarchyChildAt(i), *made.HierarchyChildAt(i),
                          where + "/" + made.HierarchyChildAt(i)->name());
    }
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
