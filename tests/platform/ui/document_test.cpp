// UI documents: reading, instantiating, sheets, custom controls, and errors with lines.
#include "platform/ui/document.h"

#include "platform/ui/base_field.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown_field.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/toggle.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ui {
namespace {

const std::string kData = GARDEN_TEST_DATA_DIR "/ui/";

TEST(Document, InstantiatesEveryElementWithItsAttributes)
{
    DocumentLibrary library;
    auto card = library.Template(kData + "card.uxml");
    ASSERT_TRUE(card) << card.error().ToString();
    std::unique_ptr<Element> root = card.value()->Instantiate();
    EXPECT_EQ(root->typeName(), "TemplateContainer");
    Element* frame = root->Q("Card");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->classes(), (std::vector<std::string>{"card", "modal"}));
    EXPECT_EQ(root->Q<Button>("PoiTitle")->text(), "Title");
    EXPECT_NE(root->Q<Button>("InfoButton"), nullptr);  // a prefixed type name
    EXPECT_EQ(root->Q("PreviewImage")->computedStyle().height, Length::Px(300));
    EXPECT_EQ(root->Q("PreviewImage")->computedStyle().backgroundImage.path, "photos/rose");
    EXPECT_EQ(root->Q<TextField>("EmailTF")->value(), "E-mail");
    EXPECT_EQ(root->Q<TextField>("EmailTF")->maxLength(), 40);
    EXPECT_TRUE(root->Q<TextField>("PasswordTF")->isPasswordField());
    EXPECT_TRUE(root->Q<Toggle>("Beacons")->value());
    EXPECT_EQ(root->Q<Toggle>("Beacons")->label(), "Beacons");
    EXPECT_EQ(root->Q<DropdownField>("Country")->value(), "Greece");
    EXPECT_EQ(root->Q<ScrollView>("Photos")->mode(), ScrollViewMode::Horizontal);
    EXPECT_EQ(root->Q<Image>("Thumb")->parent(), root->Q<ScrollView>("Photos")->contentContainer());
    EXPECT_EQ(root->Q<Label>("Note")->text(), "Two\nlines");
    EXPECT_EQ(root->Q("Note")->pickingMode(), PickingMode::Ignore);
}

TEST(Document, SheetsApplyWhereTheyAreReferenced)
{
    DocumentLibrary library;
    auto root = library.Template(kData + "card.uxml").value()->Instantiate();
    EXPECT_EQ(root->Q("Card")->computedStyle().width, Length::Percent(100));
    EXPECT_EQ(root->Q<Button>("PoiTitle")->computedStyle().fontSize, 48);
    EXPECT_EQ(root->Q<Button>("PoiTitle")->computedStyle().flexGrow, 0);  // outside the row's sheet
    EXPECT_EQ(root->Q<Button>("CloseButton")->computedStyle().flexGrow, 1);
    EXPECT_EQ(root->Q("Buttons")->computedStyle().flexDirection, FlexDirection::Row);
}

TEST(Document, EachInstanceIsAFreshSubtree)
{
    DocumentLibrary library;
    auto card = library.Template(kData + "card.uxml").value();
    auto first = card->Instantiate();
    auto second = card->Instantiate();
    first->Q<Button>("PoiTitle")->SetText("Rose");
    first->Q("Card")->AddClass("shown");
    EXPECT_EQ(second->Q<Button>("PoiTitle")->text(), "Title");
    EXPECT_FALSE(second->Q("Card")->HasClass("shown"));
    EXPECT_NE(first->Q("Card"), second->Q("Card"));
    EXPECT_EQ(library.Template(kData + "card.uxml").value(), card);  // read once
    EXPECT_EQ(library.Template(kData + "sheets/../card.uxml").value(), card);
}

// A style attribute is read once with its document; every instance still declares just what the
// same text declares through the element's own attribute, nested or not, among other attributes.
TEST(Document, EveryInstanceDeclaresWhatItsStyleTextDeclares)
{
    const std::string outer =
        "position: absolute; width: 94px; margin: 1px 2px; transform-origin: 47px 135px";
    const std::string inner = "background-scale-mode: stretch-to-fill; flex-grow: 2; color: #ff000080";
    DocumentLibrary library;
    auto made = DocumentTemplate::Parse("pin.uxml",
                                        "<UXML><VisualElement name=\"Outer\" style=\"" + outer +
                                            "\"><Button name=\"Inner\" class=\"pin\" style=\"" + inner +
                                            "\" text=\"P\"/></VisualElement></UXML>",
                                        library);
    ASSERT_TRUE(made) << made.error().ToString();
    for (int instance = 0; instance < 2; ++instance) {
        auto root = made.value()->Instantiate();
        const std::pair<const char*, const std::string*> named[] = {{"Outer", &outer}, {"Inner", &inner}};
        for (const auto& [name, text] : named) {
            Element* element = root->Q(name);
            ASSERT_NE(element, nullptr) << name;
            Element twin;
            ASSERT_FALSE(twin.SetAttribute("style", *text));
            const StyleValues& got = element->style().declared();
            const StyleValues& want = twin.style().declared();
#define GARDEN_UI_X(id, field, css, type, init, flags, parser)                          \
    EXPECT_EQ(got.IsSet(Property::id), want.IsSet(Property::id)) << name << " " << css; \
    EXPECT_TRUE(got.field() == want.field()) << name << " " << css;
            GARDEN_UI_STYLE_PROPERTIES(GARDEN_UI_X)
#undef GARDEN_UI_X
        }
        EXPECT_EQ(root->Q<Button>("Inner")->text(), "P");
        EXPECT_EQ(root->Q("Inner")->classes(), (std::vector<std::string>{"button", "pin"}));
        EXPECT_EQ(root->Q("Outer")->computedStyle().width, Length::Px(94));
    }
}

// A custom control as the app makes them, with the attributes of its base field.
class Chip : public BaseField<bool>
{
public:
    Chip() { AddClass("chip"); }
    std::string_view typeName() const override { return "Chip"; }
};

TEST(Document, CustomControlsAreRegisteredByTypeName)
{
    ElementFactory factory;
    factory.Register<Chip>("Chip");
    DocumentLibrary library(factory);
    auto made = DocumentTemplate::Parse(
        "chips.uxml", R"(<UXML><Chip name="Herbs" label="Herbs" value="true"/></UXML>)", library);
    ASSERT_TRUE(made) << made.error().ToString();
    auto root = made.value()->Instantiate();
    Chip* chip = root->Q<Chip>("Herbs");
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(chip->value());
    EXPECT_EQ(chip->label(), "Herbs");
    EXPECT_TRUE(chip->HasClass("chip"));

    DocumentLibrary plain;  // the global factory knows no Chip
    EXPECT_FALSE(DocumentTemplate::Parse("chips.uxml", "<UXML><Chip/></UXML>", plain));
}

struct DocumentError
{
    const char* text;
    const char* where;
    const char* message;  // a part of the message
};

TEST(DocumentErrors, NameTheFileAndLine)
{
    const DocumentError cases[] = {
        {"<UXML>\n  <Label text=\"a\">\n</UXML>", "doc.uxml:3", "malformed document"},
        {"\n<Screen/>", "doc.uxml:2", "root must be <UXML>"},
        {"<UXML>\n\n  <Lable name=\"Title\"/>\n</UXML>", "doc.uxml:3", "unknown element type 'Lable'"},
        {"<UXML>\n  <VisualElement>\n    <Label colour=\"red\"/>\n  </VisualElement>\n</UXML>", "doc.uxml:3",
         "unknown attribute 'colour' of Label"},
        {"<UXML>\n  <Toggle value=\"yes\"/>\n</UXML>", "doc.uxml:2", "expected true or false"},
        {"<UXML>\n  <ScrollView mode=\"diagonal\"/>\n</UXML>", "doc.uxml:2", "mode is vertical"},
        {"<UXML>\n  <VisualElement\n     style=\"width: 10px; heigth: 5px\"/>\n</UXML>", "doc.uxml:2",
         "unknown property 'heigth'"},
        {"<UXML>\n  <VisualElement/>\n  <VisualElement style=\"align-items: baseline\"/>\n</UXML>",
         "doc.uxml:3", "bad value 'baseline' for 'align-items'"},
        {"<UXML>\n  <VisualElement style=\"min-width: auto\"/>\n</UXML>", "doc.uxml:2",
         "bad value 'auto' for 'min-width'"},
        {"<UXML>\n  <Label>Hello</Label>\n</UXML>", "doc.uxml:2", "text belongs in a 'text' attribute"},
        {"<UXML>\n  <Style/>\n</UXML>", "doc.uxml:2", "<Style> takes one attribute, src"},
        {"<UXML>\n  <Style src=\"missing.uss\"/>\n</UXML>", "missing.uss", "cannot read style sheet"},
    };
    DocumentLibrary library;
    for (const DocumentError& c : cases) {
        auto made = DocumentTemplate::Parse("doc.uxml", c.text, library);
        ASSERT_FALSE(made) << c.text;
        EXPECT_EQ(made.error().where, c.where) << c.text;
        EXPECT_NE(made.error().message.find(c.message), std::string::npos) << made.error().message;
    }
}

// A document of `depth` nested elements, one a line from line 2, the innermost named "Deepest".
std::string Nested(int depth)
{
    std::string text = "<UXML>\n";
    for (int i = 1; i < depth; ++i) {
        text += "<VisualElement>\n";
    }
    text += "<Label name=\"Deepest\"/>\n";
    for (int i = 1; i < depth; ++i) {
        text += "</VisualElement>";
    }
    return text + "</UXML>";
}

TEST(DocumentErrors, NestingBeyondTheLimitNamesTheFirstElementTooDeep)
{
    DocumentLibrary library;
    for (int depth : {kMaxDocumentDepth + 1, 15000}) {
        auto made = DocumentTemplate::Parse("doc.uxml", Nested(depth), library);
        ASSERT_FALSE(made) << depth;
        EXPECT_EQ(made.error().where, "doc.uxml:" + std::to_string(kMaxDocumentDepth + 2));
        EXPECT_NE(made.error().message.find("nested deeper than 256 levels"), std::string::npos);
    }
    auto deepest = DocumentTemplate::Parse("doc.uxml", Nested(kMaxDocumentDepth), library);
    ASSERT_TRUE(deepest) << deepest.error().ToString();
    EXPECT_NE(deepest.value()->Instantiate()->Q("Deepest"), nullptr);
}

TEST(DocumentErrors, ABadSheetIsNamedWithItsOwnLine)
{
    DocumentLibrary library;
    auto made = library.Template(kData + "bad_sheet.uxml");
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().where, kData + "sheets/bad.uss:4");
    EXPECT_NE(made.error().message.find("unknown property 'colour'"), std::string::npos);
}

TEST(DocumentLibrary, FailuresAreNotKeptSoAFixedFileReads)
{
    TempDir temp;
    const auto& folder = temp.path();
    const std::string path = (folder / "screen.uxml").string();
    std::ofstream(path) << "<UXML><Lable/></UXML>";
    DocumentLibrary library;
    auto first = library.Template(path);
    EXPECT_FALSE(first);
    EXPECT_EQ(first.error().where, path + ":1");
    std::ofstream(path) << "<UXML><Label name=\"Fixed\"/></UXML>";
    auto second = library.Template(path);
    ASSERT_TRUE(second) << second.error().ToString();
    EXPECT_NE(second.value()->Instantiate()->Q("Fixed"), nullptr);
    EXPECT_FALSE(library.Template((folder / "absent.uxml").string()));
}

}  // namespace
}  // namespace ui
