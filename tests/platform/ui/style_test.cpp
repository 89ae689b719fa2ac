// Style values, their parsing and the cascade that resolves them.
#include "platform/ui/style.h"

#include "platform/ui/panel.h"
#include "platform/ui/style_sheet.h"
#include "platform/ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace ui {
namespace {

// Follows style values from declared text to the computed style of an element. The table tests
// pair a property and its text with a check, run Declare and ApplyTo, and hand the resulting
// ComputedStyle to that check; others expect an error and an untouched StyleValues. The Cascade
// fixture builds a small tree on a Panel with one sheet and changes names, classes, inline values
// and places between reads of computedStyle(). The picture tests put a recording PictureSource
// behind the panel to see which paths are looked up or prefetched, and when.
struct ValueCase
{
    const char* property;
    const char* value;
    std::function<bool(const ComputedStyle&)> check;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is shown as 'width: 50%'
// and not as a dump of its bytes.
void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.property << ": " << c.value;
}

// Adds nothing of its own; it gives TEST_P a fixture with ValueCase as the parameter type.
class StyleValueTable : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(StyleValueTable, DeclaresTheValue)
{
    StyleValues values;
    // A set result means failure and holds the message, hence the inverted assertion.
    auto error = values.Declare(GetParam().property, GetParam().value);
    ASSERT_FALSE(error) << *error;
    ComputedStyle style;
    values.ApplyTo(style);
    EXPECT_TRUE(GetParam().check(style));
}

// The tolerance is less than one step of an 8-bit channel (1/255 is about 0.0039), so rounding
// passes but a neighbouring channel value does not.
bool Near(float a, float b)
{
    return std::abs(a - b) < 0.002f;
}
bool SameColor(Color a, Color b)
{
    return Near(a.r, b.r) && Near(a.g, b.g) && Near(a.b, b.b) && Near(a.a, b.a);
}

// A bare number is taken as pixels, so '12' equals '12px', and 'none' for max-width is stored as
// auto. A three-digit colour doubles each digit: #f80 becomes ff, 88, 00, which is 255, 136, 0.
// Turns become degrees: 0.25 * 360 = 90.
const ValueCase kValues[] = {
    {"width", "50%", [](auto& s) { return s.width == Length::Percent(50); }},
    {"width", "12px", [](auto& s) { return s.width == Length::Px(12); }},
    {"width", "12", [](auto& s) { return s.width == Length::Px(12); }},
    {"height", "auto", [](auto& s) { return s.height.IsAuto(); }},
    {"max-width", "none", [](auto& s) { return s.maxWidth.IsAuto(); }},
    {"flex-grow", "1.5", [](auto& s) { return s.flexGrow == 1.5f; }},
    {"flex-direction", "row-reverse", [](auto& s) { return s.flexDirection == FlexDirection::RowReverse; }},
    {"display", "none", [](auto& s) { return s.display == Display::None; }},
    {"color", "#f80", [](auto& s) { return SameColor(s.color, Color::Rgba8(255, 136, 0)); }},
    {"color", "#FF8800", [](auto& s) { return SameColor(s.color, Color::Rgba8(255, 136, 0)); }},
    {"color", "#ff880080", [](auto& s) { return SameColor(s.color, Color::Rgba8(255, 136, 0, 128)); }},
    {"color", "rgb(255, 136, 0)", [](auto& s) { return SameColor(s.color, Color::Rgba8(255, 136, 0)); }},
    {"color", "rgba(0, 0, 0, 0.5)",
     [](auto& s) {
         // The alpha of rgba() is a fraction from 0 to 1, unlike its colour channels. In
         // '#ff880080' above it is a hex byte, where 80 is 128.
         return SameColor(s.color, {0, 0, 0, 0.5f});
     }},
    {"border-color", "transparent", [](auto& s) { return s.borderColor == Color::Transparent(); }},
    {"background-image", "url(\"pins/my pin.png\")",
     [](auto& s) { return s.backgroundImage.path == "pins/my pin.png"; }},
    {"background-image", "url(pins/pin)", [](auto& s) { return s.backgroundImage.path == "pins/pin"; }},
    {"background-image", "none", [](auto& s) { return s.backgroundImage.empty(); }},
    {"rotate", "90deg", [](auto& s) { return s.rotate == 90; }},
    {"rotate", "0.25turn", [](auto& s) { return s.rotate == 90; }},
    {"translate", "10px -20px", [](auto& s) { return s.translate == Vec3(10, -20, 0); }},
    {"scale", "2", [](auto& s) { return s.scale == 2; }},
    {"transform-origin", "left top",
     [](auto& s) {
         // The keywords are stored as percentages: left and top are 0, right and bottom are 100.
         return s.transformOrigin.x == Length::Percent(0) && s.transformOrigin.y == Length::Percent(0);
     }},
    {"transform-origin", "bottom right",
     [](auto& s) {
         // Here the vertical word comes first, so the word itself must decide the axis, not its
         // position.
         return s.transformOrigin.x == Length::Percent(100) && s.transformOrigin.y == Length::Percent(100);
     }},
    {"transform-origin", "47px 135px",
     [](auto& s) { return s.transformOrigin.x == Length::Px(47) && s.transformOrigin.y == Length::Px(135); }},
    {"margin", "1px 2px 3px 4px",
     [](auto& s) {
         // Four values run clockwise from the top: top, right, bottom, left.
         return s.marginTop == Length::Px(1) && s.marginRight == Length::Px(2) &&
                s.marginBottom == Length::Px(3) && s.marginLeft == Length::Px(4);
     }},
    {"padding", "1px 2px",
     [](auto& s) {
         // Of two values, the first goes to top and bottom and the second to right and left.
         return s.paddingTop == Length::Px(1) && s.paddingRight == Length::Px(2) &&
                s.paddingBottom == Length::Px(1) && s.paddingLeft == Length::Px(2);
     }},
    {"border-width", "3px", [](auto& s) { return s.borderLeftWidth == 3 && s.borderBottomWidth == 3; }},
    {"margin", "0 auto",
     [](auto& s) { return s.marginTop == Length::Px(0) && s.marginRight.IsAuto() && s.marginLeft.IsAuto(); }},
    {"gap", "4px", [](auto& s) { return s.rowGap == Length::Px(4) && s.columnGap == Length::Px(4); }},
    {"gap", "4px 10%",
     [](auto& s) { return s.rowGap == Length::Px(4) && s.columnGap == Length::Percent(10); }},
    {"row-gap", "2px", [](auto& s) { return s.rowGap == Length::Px(2); }},
    {"column-gap", "3px", [](auto& s) { return s.columnGap == Length::Px(3); }},
    {"align-content", "space-evenly", [](auto& s) { return s.alignContent == AlignContent::SpaceEvenly; }},
    {"align-content", "normal", [](auto& s) { return s.alignContent == AlignContent::Stretch; }},
    {"min-width", "0", [](auto& s) { return s.minWidth == Length::Px(0); }},
    {"left", "-5px", [](auto& s) { return s.left == Length::Px(-5); }},
    {"border-radius", "1px 2px 3px",
     [](auto& s) {
         // Corners run clockwise from the top left. With three values the bottom left has none of
         // its own and takes that of the opposite corner, top right, which is 2.
         return s.borderTopLeftRadius == 1 && s.borderTopRightRadius == 2 && s.borderBottomRightRadius == 3 &&
                s.borderBottomLeftRadius == 2;
     }},
};

// Makes a separate test of each row, so a new row in the table needs no further code.
INSTANTIATE_TEST_SUITE_P(Values, StyleValueTable, ::testing::ValuesIn(kValues));

TEST(StyleValues, BadDeclarationsSayWhatIsWrongAndDeclareNothing)
{
    // 'margin: 1px wide' goes wrong at its second value, and even then the valid first one must
    // not be kept. 'rgba(1, 2, 3)' lacks its fourth argument.
    const std::pair<const char*, const char*> bad[] = {
        {"width", "12em"},
        {"color", "#12"},
        {"color", "rgba(1, 2, 3)"},
        {"display", "block"},
        {"flex-grow", "lots"},
        {"margin", "1px 2px 3px 4px 5px"},
        {"margin", "1px wide"},
        {"background-image", "url()"},
        {"transform-origin", "middle"},
        {"rotate", "90degrees"},
        {"wobble", "1"},
        {"opacity", ""},
        {"gap", "1px 2px 3px"},
    };
    for (const auto& [property, value] : bad) {
        // A fresh object for each case, so that empty() tells about this declaration alone.
        StyleValues values;
        auto error = values.Declare(property, value);
        EXPECT_TRUE(error) << property << ": " << value;
        EXPECT_TRUE(values.empty()) << property << ": " << value;
    }
    StyleValues values;
    // value_or turns an unexpected success into a plain mismatch of strings, where dereferencing
    // an empty result would be undefined. The texts are compared whole, including the list of
    // accepted keywords.
    EXPECT_EQ(values.Declare("wobble", "1").value_or(""), "unknown property 'wobble'");
    EXPECT_EQ(values.Declare("display", "block").value_or(""),
              "bad value 'block' for 'display': expected one of flex, none");
}

// What the layout does not do is refused, never accepted and ignored.
TEST(StyleValues, WhatTheLayoutDoesNotHonourIsRefused)
{
    // Whether a value is refused depends on the property. 'auto' is valid for height and margin
    // but not for padding, gap or the minimum and maximum sizes; 'none' is valid for max-width but
    // not for width; a negative length is valid for left, as in the table above, but not for
    // width.
    const std::pair<const char*, const char*> refused[] = {
        {"position", "static"},
        {"position", "fixed"},
        {"position", "sticky"},
        {"display", "contents"},
        {"display", "block"},
        {"display", "grid"},
        {"aspect-ratio", "1"},
        {"flex-wrap", "wrap-reverse"},
        {"align-items", "baseline"},
        {"align-self", "baseline"},
        {"align-content", "baseline"},
        {"justify-content", "stretch"},
        {"align-items", "auto"},
        {"min-width", "auto"},
        {"min-height", "auto"},
        {"max-width", "auto"},
        {"width", "none"},
        {"flex-basis", "content"},
        {"padding", "auto"},
        {"margin", "none"},
        {"gap", "auto"},
        {"width", "-1px"},
        {"padding-left", "-2px"},
        {"row-gap", "-1px"},
        {"flex-grow", "-1"},
        {"flex-shrink", "-0.5"},
        {"border-width", "-2px"},
        {"font-size", "-3"},
        {"order", "1"},
        {"flex", "1"},
        {"overflow", "scroll"},
    };
    for (const auto& [property, value] : refused) {
        StyleValues values;
        EXPECT_TRUE(values.Declare(property, value)) << property << ": " << value;
        EXPECT_TRUE(values.empty()) << property << ": " << value;
    }
    StyleValues values;
    // Three forms of the same message: a keyword that this property does not take, a length out of
    // range, and a keyword outside the accepted list.
    EXPECT_EQ(
        values.Declare("min-width", "auto").value_or(""),
        "bad value 'auto' for 'min-width': 'auto' is not supported here; expected a length (12px, 50%)");
    EXPECT_EQ(values.Declare("width", "-1px").value_or(""),
              "bad value '-1px' for 'width': a length here must not be negative");
    EXPECT_EQ(
        values.Declare("align-items", "baseline").value_or(""),
        "bad value 'baseline' for 'align-items': expected one of flex-start, flex-end, center, stretch");
}

TEST(StyleValues, ABlockIsDeclaredWholeOrNotAtAll)
{
    StyleValues values;
    size_t at = 0;
    const std::string block = "width: 10px; height: 20px;\n  colour: red; opacity: 0.5";
    EXPECT_TRUE(values.DeclareBlock(block, &at));
    // The offset points at the name of the failing declaration, past the newline and the
    // indentation before it. Here that is 29, from the start of the block.
    EXPECT_EQ(at, block.find("colour"));
    // The valid width and height before the error are dropped along with the rest.
    EXPECT_TRUE(values.empty());
    // A semicolon inside quotes belongs to the path and does not end the declaration. The position
    // argument may be left out.
    EXPECT_FALSE(values.DeclareBlock("background-image: url(\"a;b.png\"); width: 5px"));
    EXPECT_EQ(values.backgroundImage().path, "a;b.png");
}

class Cascade : public ::testing::Test
{
protected:
    // Done here and not in a constructor because ASSERT_TRUE returns from the function on failure,
    // which a constructor does not allow.
    void SetUp() override
    {
        // The rules overlap on purpose. Width is set by a class and by a name, to compare
        // specificity; font-size is set on the page and by '.title', to compare an inherited value
        // with an element's own; color is set on the page alone.
        auto sheet = StyleSheet::Parse("test.uss", R"(
            .title { width: 20px; font-size: 40px; }
            #Heading { width: 30px; }
            .page { color: #0000ff; font-size: 24px; }
        )");
        ASSERT_TRUE(sheet) << sheet.error().ToString();
        page = panel.visualTree().Add(std::make_unique<Element>("Page"));
        page->AddClass("page");
        // The sheet covers the page itself as well as everything below it: '.page' has to match
        // the element that carries the sheet.
        page->AddStyleSheet(std::make_shared<StyleSheet>(std::move(sheet).value()));
        heading = page->Add(std::make_unique<Element>("Heading"));
        plain = heading->Add(std::make_unique<Element>("Plain"));
    }

    // Owns the tree through its visual tree; the pointers below refer into it.
    Panel panel;
    Element* page = nullptr;
    Element* heading = nullptr;
    Element* plain = nullptr;
};

TEST_F(Cascade, InheritedValuesFlowDownUntilAnElementSetsItsOwn)
{
    // No rule matches Plain or sets a colour on Heading, so the blue comes from the page, two
    // levels up.
    EXPECT_TRUE(SameColor(plain->computedStyle().color, Color::Rgba8(0, 0, 255)));
    EXPECT_EQ(plain->computedStyle().fontSize, 24);
    heading->AddClass("title");
    // The class was added to the parent, yet the child's style, already read once, has to change
    // as well: 24 from the page gives way to 40 from '.title'.
    EXPECT_EQ(plain->computedStyle().fontSize, 40);
    // An inline value is inherited just like one from a sheet.
    heading->style().SetColor(Color::Rgba8(255, 0, 0));
    EXPECT_TRUE(SameColor(plain->computedStyle().color, Color::Rgba8(255, 0, 0)));
    EXPECT_TRUE(plain->computedStyle().width.IsAuto());  // not inherited
}

TEST_F(Cascade, InlineWinsOverSheetsAndUnsetBringsTheSheetBack)
{
    heading->AddClass("title");
    EXPECT_EQ(heading->computedStyle().width, Length::Px(30));  // #name beats .class
    heading->style().SetWidth(Length::Px(99));
    EXPECT_EQ(heading->computedStyle().width, Length::Px(99));
    // Unset drops the inline declaration and does not set the property to its initial value, so
    // the 30px of '#Heading' shows again.
    heading->style().Unset(Property::Width);
    EXPECT_EQ(heading->computedStyle().width, Length::Px(30));
    // Each step takes away the current winner. Without its old name the element falls back to the
    // 20px of '.title', and without the class no rule sets a width, which leaves auto.
    heading->SetName("Other");
    EXPECT_EQ(heading->computedStyle().width, Length::Px(20));
    heading->RemoveClass("title");
    EXPECT_TRUE(heading->computedStyle().width.IsAuto());
}

TEST_F(Cascade, AMovedElementTakesTheSheetsOfItsNewPlace)
{
    // Hands ownership of the element to the caller, so it stays alive while it is off the tree.
    auto moved = heading->RemoveFromParent();
    moved->AddClass("title");
    EXPECT_TRUE(moved->computedStyle().width.IsAuto());  // no sheet outside the page
    Element* back = page->Add(std::move(moved));
    // Back under the page both '.title' and '#Heading' match, and the name wins with 30px over
    // 20px.
    EXPECT_EQ(back->computedStyle().width, Length::Px(30));
}

// Knows one picture, 'pins/pin' of 94 by 135, and answers an empty Picture for other paths. It
// counts the calls of Find and notes prefetch requests in order without loading anything, so the
// tests can tell the two apart.
class FakePictures : public PictureSource
{
public:
    Picture Find(const std::string& path) override
    {
        ++asked;
        return path == "pins/pin" ? Picture(path, 94, 135) : Picture();
    }
    void Prefetch(const std::string& path) override { prefetched.push_back(path); }
    int asked = 0;
    std::vector<std::string> prefetched;
};

TEST(StylePictures, ThePanelResolvesPicturesOncePerPath)
{
    Panel panel;
    FakePictures pictures;
    panel.SetPictureSource(&pictures);
    Element* a = panel.visualTree().Add(std::make_unique<Element>());
    Element* b = panel.visualTree().Add(std::make_unique<Element>());
    // The inline value holds just a path; the size is filled in from the source when the style is
    // computed.
    a->style().SetBackgroundImage(Picture("pins/pin"));
    b->style().SetBackgroundImage(Picture("pins/pin"));
    EXPECT_EQ(a->computedStyle().backgroundImage, Picture("pins/pin", 94, 135));
    EXPECT_EQ(b->computedStyle().backgroundImage.width, 94);
    // Two elements name the same path, and the second is served from what the panel already has.
    EXPECT_EQ(pictures.asked, 1);
    // The source does not know this path, and the computed style then ends with an empty picture.
    a->style().SetBackgroundImage(panel.LoadPicture("missing/photo"));
    EXPECT_TRUE(a->computedStyle().backgroundImage.empty());
}

// A tree that joins the panel has the pictures its sheets name prefetched (each once, in the
// sheet's order), unless the panel has them already.
TEST(StylePictures, AttachedSheetsHaveTheirPicturesPrefetched)
{
    Panel panel;
    FakePictures pictures;
    panel.SetPictureSource(&pictures);
    auto sheet = std::make_shared<StyleSheet>(
        StyleSheet::Parse("s.uss",
                          R"(#a { background-image: url("map"); } .pin { background-image: url("pins/pin"); }
                                      #b { background-image: url("map"); width: 5px; } #c { width: 5px; })")
            .value());
    // 'map' is named by two rules but listed once, at the place of its first use.
    EXPECT_EQ(sheet->pictures(), (std::vector<std::string>{"map", "pins/pin"}));
    auto tree = std::make_unique<Element>();
    tree->AddStyleSheet(sheet);
    // Attaching a sheet to a loose tree asks for nothing; the request comes when the tree joins
    // the panel.
    EXPECT_TRUE(pictures.prefetched.empty()) << "not on a panel yet";
    panel.visualTree().Add(std::move(tree));
    EXPECT_EQ(pictures.prefetched, (std::vector<std::string>{"map", "pins/pin"}));

    // From here the panel has 'pins/pin'. 'map' was prefetched but not loaded through the panel,
    // so the second tree with the same sheet asks for it again.
    panel.LoadPicture("pins/pin");
    pictures.prefetched.clear();
    auto again = std::make_unique<Element>();
    again->AddStyleSheet(sheet);
    panel.visualTree().Add(std::move(again));
    EXPECT_EQ(pictures.prefetched, (std::vector<std::string>{"map"})) << "the loaded one is not asked for";
}

// So are the inline pictures of a subtree that joins the panel (a drawer's new thumbnails), so
// that they decode side by side; not one the panel has, nor one whose size is known already.
TEST(StylePictures, AttachedInlinePicturesArePrefetched)
{
    Panel panel;
    FakePictures pictures;
    panel.SetPictureSource(&pictures);
    panel.LoadPicture("pins/pin");
    auto tree = std::make_unique<Element>();
    // Of the four, 'pins/pin' was loaded above and 'sized' carries its own 4 by 4 size, which
    // leaves the two thumbnails to prefetch.
    for (const Picture& picture :
         {Picture("thumbs/a"), Picture("pins/pin"), Picture("sized", 4, 4), Picture("thumbs/b")}) {
        tree->Add(std::make_unique<Element>())->style().SetBackgroundImage(picture);
    }
    EXPECT_TRUE(pictures.prefetched.empty()) << "not on a panel yet";
    // The move empties tree, so the children are reached through the pointer that Add returns.
    Element* attached = panel.visualTree().Add(std::move(tree));
    EXPECT_EQ(pictures.prefetched, (std::vector<std::string>{"thumbs/a", "thumbs/b"}));
    // Reading the computed style is what resolves a picture; the returned values are not needed.
    for (int i = 0; i < attached->childCount(); ++i) {
        attached->ChildAt(i)->computedStyle();
    }
    // One call came from LoadPicture for 'pins/pin' and one from each thumbnail. The picture with
    // a known size adds none.
    EXPECT_EQ(pictures.asked, 3) << "styles still resolve them, each path once";
}

// Declared values are kept apart from the ones never declared: set, replaced, dropped and merged in
// any order, each property keeps its own value and the others keep theirs (or the initial one).
TEST(StyleValues, KeepEachDeclaredValueThroughSetsUnsetsAndMerges)
{
    StyleValues values;
    values.SetTop(Length::Px(2));
    values.SetDisplay(Display::None);
    values.SetTransformOrigin({Length::Px(1), Length::Px(3)});
    values.SetBackgroundImage(Picture("pin"));
    values.SetLeft(Length::Px(1));
    // A second set replaces the first value of top, 2px, and must not leave two entries behind.
    values.SetTop(Length::Px(5));
    values.Unset(Property::Display);
    values.Unset(Property::Width);  // never declared
    StyleValues later;
    later.SetLeft(Length::Percent(50));
    later.SetOpacity(0.5f);
    // What the argument declares wins, so left goes from 1px to 50% and opacity is added; what it
    // does not declare, such as top, stays.
    values.Merge(later);

    EXPECT_FALSE(values.IsSet(Property::Display));
    EXPECT_EQ(values.display(), Display::Flex) << "the initial value once dropped";
    EXPECT_EQ(values.top(), Length::Px(5));
    EXPECT_EQ(values.left(), Length::Percent(50));
    EXPECT_EQ(values.backgroundImage().path, "pin");
    EXPECT_EQ(values.opacity(), 0.5f);
    ComputedStyle style;
    // Both presets differ from the initial values, so writing an undeclared property over them
    // would show.
    style.display = Display::None;
    style.width = Length::Px(7);
    values.ApplyTo(style);
    EXPECT_EQ(style.display, Display::None) << "an undeclared property is left as it was";
    EXPECT_EQ(style.width, Length::Px(7));
    EXPECT_EQ(style.top, Length::Px(5));
    EXPECT_EQ(style.left, Length::Percent(50));
    EXPECT_EQ(style.transformOrigin.x, Length::Px(1));
    EXPECT_EQ(style.backgroundImage.path, "pin");
    EXPECT_EQ(style.opacity, 0.5f);
    ComputedStyle one;
    // This form copies a single property. Width is not declared, so it stays auto; top is declared
    // as 5px but was not asked for, so it stays auto too.
    values.ApplyTo(Property::Opacity, one);
    values.ApplyTo(Property::Width, one);
    EXPECT_EQ(one.opacity, 0.5f);
    EXPECT_EQ(one.width, Length::Auto());
    EXPECT_EQ(one.top, Length::Auto());
}

}  // namespace
}  // namespace ui
