// The element tree, lookups, copies and coordinate conversions.
#include "platform/ui/element.h"

#include "platform/ui/button.h"
#include "platform/ui/document.h"
#include "platform/ui/image.h"
#include "platform/ui/panel.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_element.h"
#include "platform/ui/text_field.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_test_support.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

// Tests the element tree and what is built on it: ownership and order of children, lookups,
// cloning, and conversion of points and rectangles between elements. Parents own their children
// through unique_ptr, and Add and Insert hand back raw pointers that the tests use while the
// element lives. The copy tests compare a clone with a fresh element made from the same markup,
// first detached and then laid out on a panel. The coordinate tests place absolute boxes of known
// size, run layout once, then set transforms and compare with positions worked out by hand.
std::unique_ptr<Element> Named(const std::string& name)
{
    return std::make_unique<Element>(name);
}

// Names come in child order, so one comparison checks both which children there are and how they
// are ordered.
std::vector<std::string> ChildNames(const Element& e)
{
    std::vector<std::string> names;
    for (Element* child : e.Children()) {
        names.push_back(child->name());
    }
    return names;
}

TEST(ElementTree, AddInsertRemoveKeepOrderAndOwnership)
{
    Element root("root");
    Element* a = root.Add(Named("a"));
    root.Add(Named("c"));
    Element* b = root.Insert(1, Named("b"));
    root.Insert(99, Named("d"));  // clamped to the end
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(b->parent(), &root);
    EXPECT_EQ(root.IndexOf(b), 1);
    EXPECT_EQ(root.ChildAt(3)->name(), "d");
    EXPECT_EQ(root.ChildAt(4), nullptr);

    // Remove hands ownership to the caller. The element lives on in taken, which is why b can
    // still be used below.
    std::unique_ptr<Element> taken = root.Remove(b);
    ASSERT_EQ(taken.get(), b);
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(root.IndexOf(b), -1);
    EXPECT_EQ(root.Remove(b), nullptr);  // not a child any more

    a->Add(std::move(taken));  // an element moves to another parent by its unique_ptr
    EXPECT_EQ(b->parent(), a);
    // The returned unique_ptr is a temporary that dies at the end of this statement and destroys
    // the element, so b must not be used after it. The same happens to a on the next line.
    EXPECT_EQ(b->RemoveFromParent().get(), b);
    EXPECT_EQ(root.RemoveAt(0)->name(), "a");
    root.Clear();
    EXPECT_EQ(root.childCount(), 0);
}

TEST(ElementTree, DestroyingAParentDestroysItsSubtree)
{
    auto parent = Named("p");
    Element* child = parent->Add(Named("c"));
    Element* grandchild = child->Add(Named("g"));
    // An ElementRef does not keep its element alive; it turns null when the element is destroyed.
    // After the reset only the refs may be asked, since the raw pointers dangle.
    ElementRef childRef(child);
    ElementRef grandchildRef(grandchild);
    EXPECT_EQ(grandchildRef.get(), grandchild);
    parent.reset();
    EXPECT_EQ(childRef.get(), nullptr);
    EXPECT_EQ(grandchildRef.get(), nullptr);
}

TEST(ElementTree, ClassesHaveNoDuplicates)
{
    Element e;
    e.AddClass("pin");
    e.AddClass("pin");
    // Toggling adds a class that is absent and removes one that is present, while EnableClass sets
    // the state it is given.
    e.ToggleClass("selected");
    EXPECT_EQ(e.classes(), (std::vector<std::string>{"pin", "selected"}));
    e.ToggleClass("selected");
    e.EnableClass("pin", false);
    EXPECT_TRUE(e.classes().empty());
    e.EnableClass("on", true);
    EXPECT_TRUE(e.HasClass("on"));
}

TEST(ElementTree, ChildrenOfAScrollViewGoToItsContent)
{
    ScrollView view;
    Element* photo = view.Add(Named("photo"));
    // Add passes the child on to the content container, and childCount, ChildAt and Remove speak
    // of that content too. hierarchyChildCount counts the scroll view's real direct children
    // instead.
    EXPECT_EQ(photo->parent(), view.contentContainer());
    EXPECT_EQ(view.childCount(), 1);
    EXPECT_EQ(view.ChildAt(0), photo);
    EXPECT_EQ(view.hierarchyChildCount(), 1);  // the viewport
    EXPECT_EQ(view.Q("photo"), photo);
    EXPECT_EQ(view.Remove(photo).get(), photo);
    EXPECT_EQ(view.childCount(), 0);
}

TEST(ElementLookup, FirstMatchInTreeOrderByNameKindAndClass)
{
    Element root("root");
    Element* box = root.Add(Named("box"));
    Element* nested = box->Add(Named("Title"));
    Button* button = root.Add(std::make_unique<Button>());
    button->SetName("Title");
    button->AddClass("big");
    auto* label = root.Add(std::make_unique<Label>("x"));
    label->AddClass("big");

    EXPECT_EQ(root.Q("Title"), nested);  // depth first: box's child comes before box's sibling
    EXPECT_EQ(root.Q<Button>("Title"), button);
    EXPECT_EQ(root.Q<Label>("Title"), nullptr);
    // The type matches derived kinds as well: a Button and a Label both count as TextElement. The
    // {} leaves the name open, so the class decides, and the button comes first in tree order.
    EXPECT_EQ(root.Q<TextElement>({}, "big"), button);
    EXPECT_EQ(root.Q("root"), nullptr);  // descendants only
    EXPECT_EQ(root.Query<TextElement>(), (std::vector<TextElement*>{button, label}));
    EXPECT_EQ(root.Query("Title").size(), 2u);
}

// Boxes placed absolutely on a panel, so that their layout is known.
// ---- Copies ----

struct CopyCase
{
    // Also becomes the end of the test's name, so GoogleTest needs it to be unique and made of
    // letters, digits or underscores.
    const char* name;
    const char* element;  // the document's one top element
};
// GoogleTest finds this overload by argument lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const CopyCase& c, std::ostream* out)
{
    *out << c.name;
}

// Supplies any number of equal but separate elements for one case, so that a copy, or an original
// whose copy was changed, can be held against a new one.
class ElementCopy : public ::testing::TestWithParam<CopyCase>
{
protected:
    // The case's element as a new instance of its document makes it, taken out of the instance.
    std::unique_ptr<Element> Made()
    {
        // Parsed on the first call and kept, so later calls just instantiate the same template.
        if (!_document) {
            const std::string text = std::string("<UXML>") + GetParam().element + "</UXML>";
            // In the test data's folder, so that a <Style> finds its sheet.
            auto parsed = DocumentTemplate::Parse(GARDEN_TEST_DATA_DIR "/ui/copy.uxml", text, _library);
            EXPECT_TRUE(parsed) << parsed.error().ToString();
            _document = parsed.value();
        }
        // The instance is a temporary. RemoveFromParent takes the element out before the instance
        // is destroyed at the end of the statement; a plain pointer to the child would dangle.
        return _document->Instantiate()->ChildAt(0)->RemoveFromParent();
    }

private:
    // Declared before the document parsed with it, so it is destroyed after that document.
    DocumentLibrary _library;
    std::shared_ptr<const DocumentTemplate> _document;
};

TEST_P(ElementCopy, IsTheElementADocumentMakes)
{
    std::unique_ptr<Element> original = Made();
    std::unique_ptr<Element> copy = original->Clone();
    ASSERT_NE(copy, nullptr);
    // Compared with a second element from the document and not with the original, so damage that
    // cloning did to both would show.
    ExpectSameElement(*copy, *Made(), "copy");
    // The two change apart.
    copy->SetName("Renamed");
    copy->style().SetLeft(Length::Px(3));
    copy->AddClass("extra");
    ExpectSameElement(*original, *Made(), "original");

    // Side by side on a panel, in boxes of the same size.
    Panel panel;
    // Absolute boxes of a fixed size stay out of the flow, so neither box influences the layout of
    // the other.
    const char* box = "position: absolute; width: 300px; height: 200px";
    // The box takes ownership of a new clone, and Add returns the pointer used for the comparison.
    Element* laidCopy = AddChild(panel.visualTree(), "Left", box)->Add(original->Clone());
    Element* laidMade = AddChild(panel.visualTree(), "Right", box)->Add(Made());
    panel.UpdateLayout();
    ExpectSameElement(*laidCopy, *laidMade, "on a panel");
}

// The lambda at the end names the tests after their cases, for example
// Kinds/ElementCopy.IsTheElementADocumentMakes/EmptyButton.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ElementCopy,
    ::testing::Values(
        CopyCase{"PlainWithChildren",
                 R"(<VisualElement name="Box" class="row wide" picking-mode="ignore" focusable="true"
                        style="width: 120px; height: 40px; background-color: #ff000080; flex-direction: row">
                        <VisualElement name="Inner" style="flex-grow: 1"/>
                        <Label name="Note" text="Two&#10;lines" picking-mode="ignore"/>
                        <TextElement name="Plain" text="x"/>
                    </VisualElement>)"},
        CopyCase{"ButtonWithItsSheet",
                 R"(<Button name="Go" class="title map-pin" text="Go"
                        style="position: absolute; left: 5px; top: 7px; transform-origin: 47px 135px; scale: 0.5">
                        <Style src="sheets/buttons.uss"/>
                        <Image name="Icon" picture="thumbs/rose_thumb" scale-mode="scale-to-fit" tint="#80ff80"/>
                    </Button>)"},
        CopyCase{"EmptyButton", R"(<Button name="MyPIn11" class="map-pin"
            style="position: absolute; width: 94px; height: 135px; background-scale-mode: stretch-to-fill"/>)"},
        CopyCase{"Image", R"(<Image name="Thumb" picture="thumbs/rose_thumb" tint="#102030"/>)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ElementCopyState, KeepsWhatSettersGaveAndTheChildOnTop)
{
    Image image;
    image.SetPicture(Picture("photos/rose", 40, 30));
    image.SetFlippedVertically(true);
    image.SetScaleMode(ScaleMode::ScaleAndCrop);
    Element* a = image.Add(Named("a"));
    Element* b = image.Add(Named("b"));
    // The top child is a setting apart from the child order: a is on top, yet the order stays a,
    // b, in the copy as well.
    image.SetTopChild(a);
    std::unique_ptr<Element> copy = image.Clone();
    ASSERT_NE(copy, nullptr);
    // A cast to a reference throws if the clone is not an Image, so a copy cut down to a plain
    // Element fails here.
    const auto& copied = dynamic_cast<const Image&>(*copy);
    EXPECT_EQ(copied.picture(), image.picture());
    EXPECT_TRUE(copied.flippedVertically());
    EXPECT_EQ(copied.scaleMode(), ScaleMode::ScaleAndCrop);
    ASSERT_NE(copy->topChild(), nullptr);
    EXPECT_EQ(copy->topChild()->name(), "a");
    // The copy has to point at its own child named a, not at the child of the original.
    EXPECT_NE(copy->topChild(), a);
    EXPECT_EQ(ChildNames(*copy), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(b->parent(), &image);
}

// A handler registered on an element is its own; a button's click, which it registers itself,
// raises the copy's own event.
TEST(ElementCopyState, TakesNoHandlersButAButtonClicksItself)
{
    Button button("Go");
    int registered = 0, clickedOriginal = 0, clickedCopy = 0;
    button.RegisterCallback<ClickEvent>([&](ClickEvent&) { ++registered; });
    button.clicked.Add([&] { ++clickedOriginal; });
    std::unique_ptr<Element> copy = button.Clone();
    ASSERT_NE(copy, nullptr);
    auto* copied = dynamic_cast<Button*>(copy.get());
    ASSERT_NE(copied, nullptr);
    copied->clicked.Add([&] { ++clickedCopy; });
    // Two clicks must raise clicked twice. If the copy listened to its own clicks two times over,
    // the count would be 4.
    for (int i = 0; i < 2; ++i) {
        ClickEvent click(0, {});
        copy->SendEvent(click);
    }
    EXPECT_EQ(clickedCopy, 2);
    EXPECT_EQ(clickedOriginal, 0);
    EXPECT_EQ(registered, 0);

    Element plain;
    plain.RegisterCallback<ClickEvent>([&](ClickEvent&) { ++registered; });
    EXPECT_FALSE(plain.Clone()->HasCallbacks(EventType::Click));
}

// Kinds that make parts of their own, or do not say how to copy themselves, are not copied,
// nor is anything holding one.
TEST(ElementCopyState, KindsThatCannotBeCopiedGiveNothing)
{
    // Adds nothing to Button, yet Clone gives null: a derived kind that does not provide its own
    // copy is refused instead of being copied as its base.
    class SpecialButton : public Button
    {
    };
    EXPECT_EQ(ScrollView().Clone(), nullptr);
    EXPECT_EQ(TextField().Clone(), nullptr);
    EXPECT_EQ(Toggle().Clone(), nullptr);
    EXPECT_EQ(SpecialButton().Clone(), nullptr);
    Element holder;
    holder.Add(Named("fine"));
    holder.Add(std::make_unique<ScrollView>());
    // One child that cannot be copied makes the whole result null; the caller never gets a copy
    // with a child missing.
    EXPECT_EQ(holder.Clone(), nullptr);
}

class Coordinates : public ::testing::Test
{
protected:
    // Adds an absolute box whose layout is exactly the given numbers, relative to its parent. The
    // parent owns it, and its bounds count once the panel has been laid out.
    Element* Box(Element& parent, float x, float y, float w, float h)
    {
        return AddChild(parent, "",
                        "position: absolute; left: " + std::to_string(x) + "px; top: " + std::to_string(y) +
                            "px; width: " + std::to_string(w) + "px; height: " + std::to_string(h) + "px");
    }
    Panel panel;
};

TEST_F(Coordinates, LayoutOffsetAndTranslationAddUp)
{
    Element* outer = Box(panel.visualTree(), 100, 50, 500, 500);
    Element* inner = Box(*outer, 10, 20, 100, 100);
    panel.UpdateLayout();
    inner->SetTranslate({5, 6, 7});  // takes effect at once, without a layout pass
    // x is 100 + 10 + 5 = 115 and y is 50 + 20 + 6 = 76. The z of 7 does not shift the point.
    EXPECT_TRUE(NearPoint(inner->LocalToWorld(Vec2{0, 0}), {115, 76}));
    EXPECT_TRUE(NearPoint(inner->WorldToLocal(Vec2{115, 76}), {0, 0}));
    EXPECT_TRUE(NearRect(inner->worldBound(), {115, 76, 100, 100}));
}

struct TransformCase
{
    const char* name;
    float scale;
    // In degrees; positive values turn clockwise, as y grows downwards.
    float rotate;
    // Left empty, it means the centre of the box.
    TransformOrigin origin;
    Vec2 local;
    // Where the local point lands on the panel for a box at (200, 100) of size 100 x 50.
    Vec2 world;
};

void PrintTo(const TransformCase& c, std::ostream* os)
{
    *os << c.name;
}

// Coordinates already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class TransformTable : public Coordinates, public ::testing::WithParamInterface<TransformCase>
{
};

TEST_P(TransformTable, MapsLocalToWorldAndBack)
{
    const TransformCase& c = GetParam();
    Element* box = Box(panel.visualTree(), 200, 100, 100, 50);
    panel.UpdateLayout();
    box->SetScale(c.scale);
    box->SetRotate(c.rotate);
    box->SetTransformOrigin(c.origin);
    EXPECT_TRUE(NearPoint(box->LocalToWorld(c.local), c.world)) << c.name;
    EXPECT_TRUE(NearPoint(box->WorldToLocal(c.world), c.local)) << c.name;
}

// First case: the centre of the box is at (250, 125), and its corner lies (-50, -25) from there,
// doubled (-100, -50), which gives (150, 75). In the 90 degree case that offset turns into (25,
// -50), which gives (275, 75). In the last, (10, 0) doubles to (20, 0) and turns into (0, 20),
// which gives (200, 120).
const TransformCase kTransforms[] = {
    {"scale about the centre", 2, 0, {}, {0, 0}, {150, 75}},
    {"scale about the top-left", 2, 0, {Length::Px(0), Length::Px(0)}, {100, 50}, {400, 200}},
    {"scale about an origin in px", 3, 0, {Length::Px(10), Length::Px(10)}, {10, 10}, {210, 110}},
    {"scale about an origin in %", 2, 0, {Length::Percent(100), Length::Percent(100)}, {100, 50}, {300, 150}},
    {"rotation is clockwise on the panel", 1, 90, {}, {0, 0}, {275, 75}},
    {"rotation and scale about the top-left", 2, 90, {Length::Px(0), Length::Px(0)}, {10, 0}, {200, 120}},
};

// The case names hold spaces and signs that test names may not have, so these tests are numbered.
INSTANTIATE_TEST_SUITE_P(Transforms, TransformTable, ::testing::ValuesIn(kTransforms));

TEST_F(Coordinates, ConversionBetweenElementsPassesThroughEveryTransform)
{
    // A map scaled and moved inside a viewport; a pin inside the map.
    Element* viewport = Box(panel.visualTree(), 0, 200, 1080, 1000);
    Element* map = Box(*viewport, 0, 0, 2000, 1000);
    Element* pin = Box(*map, 953, 365, 94, 135);
    panel.UpdateLayout();
    // With the origin at the top-left, a map point p lands at 2p plus the translation. About the
    // default centre (1000, 500) it would land another (1000, 500) to the left and up.
    map->SetTransformOrigin({Length::Px(0), Length::Px(0)});
    map->SetScale(2);
    map->SetTranslate({-100, -50, 0});
    pin->SetScale(0.5f);  // counter-scaled about its centre (47, 67.5)
    // The pin's centre: map point (1000, 432.5), in the viewport 2 * that - (100, 50).
    EXPECT_TRUE(NearPoint(pin->ChangeCoordinatesTo(*viewport, Vec2{47, 67.5f}), {1900, 815}));
    EXPECT_TRUE(NearPoint(viewport->ChangeCoordinatesTo(*pin, Vec2{1900, 815}), {47, 67.5f}));
    // On the panel the viewport's own top of 200 is added: 815 + 200 = 1015.
    EXPECT_TRUE(NearPoint(pin->LocalToWorld(Vec2{47, 67.5f}), {1900, 1015}));
    // The pin's box keeps its size on screen: 94 x 135 at scale 2 x 0.5.
    EXPECT_TRUE(NearRect(pin->ChangeCoordinatesTo(*viewport, Rect{0, 0, 94, 135}), {1853, 747.5f, 94, 135}));
}

TEST_F(Coordinates, MovingTheOriginOfAScaledElementKeepsItInPlace)
{
    Element* container = Box(panel.visualTree(), 40, 60, 1000, 800);
    Element* map = Box(*container, 0, 0, 2000, 1000);
    panel.UpdateLayout();
    map->SetScale(1.5f);
    map->SetTranslate({-300, -120, 0});
    const Rect before = map->worldBound();

    // The origin moves to (25%, 75%) with a translation that makes up for it.
    const Vec2 p0 = map->ChangeCoordinatesTo(*container, Vec2{0, 0});
    map->SetTransformOrigin({Length::Percent(25), Length::Percent(75)});
    const Vec2 p1 = map->ChangeCoordinatesTo(*container, Vec2{0, 0});
    const Vec3 t = map->translate();
    // Undoes the shift of the map's corner. About the centre it sits at (-800, -370) in the
    // container, about the new origin at (-550, -495), so the translation changes by (-250, 125)
    // to (-550, 5). p0 has to be measured before the origin changes and p1 after.
    map->SetTranslate({t.x + p0.x - p1.x, t.y + p0.y - p1.y, t.z});
    EXPECT_TRUE(NearRect(map->worldBound(), before));

    // A later zoom turns about the new origin: the map point (500, 750) stays where it is.
    const Vec2 pivot = map->LocalToWorld(Vec2{500, 750});
    map->SetScale(2.5f);
    EXPECT_TRUE(NearPoint(map->LocalToWorld(Vec2{500, 750}), pivot, 0.05f));
    // Shows that the zoom did something: the corner's x goes from -760 to -1260 while the pivot
    // stays.
    EXPECT_FALSE(NearPoint(map->LocalToWorld(Vec2{0, 0}), before.position(), 1));
}

TEST_F(Coordinates, RotatedBoundsAreTheBoxAroundTheCorners)
{
    Element* box = Box(panel.visualTree(), 100, 100, 100, 100);
    panel.UpdateLayout();
    box->SetRotate(45);
    const float half = 50 * std::sqrt(2.0f);
    // The centre stays at (150, 150), and a corner is half a diagonal away, about 70.7. The bounds
    // therefore start near 79.3 and are about 141.4 wide and high.
    EXPECT_TRUE(NearRect(box->worldBound(), {150 - half, 150 - half, 2 * half, 2 * half}, 0.05f));
}

}  // namespace
}  // namespace ui
