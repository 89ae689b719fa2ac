/*
 * Builds small UI trees in code, lays them out and checks the JSON that DumpTree makes of them,
 * then checks that WriteTreeDump puts such JSON on disk or reports the path it failed on. Each
 * test starts with a fresh fixture panel; elements get their name as they are added, and the
 * checks find them in the dump by that name. UpdateLayout runs between styling and dumping,
 * because the dump holds computed boxes as well as plain properties.
 */
#include "garden-guide/tree_dump.h"

#include "platform/ui/dropdown_field.h"
#include "platform/ui/panel.h"
#include "platform/ui/text_element.h"
#include "platform/ui/text_field.h"
#include "platform/ui/toggle.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace garden;

namespace {

struct TreeDumpTest : ::testing::Test
{
    ui::Panel panel;

    // The unique_ptr is handed to the tree, so the returned raw pointer is only a handle for
    // further setup.
    template <class T>
    T* Add(std::unique_ptr<T> element, const char* name)
    {
        element->SetName(name);
        return panel.visualTree().Add(std::move(element));
    }
    // The dump of the root's child called `name`.
    nlohmann::ordered_json Child(const nlohmann::ordered_json& dump, const std::string& name)
    {
        for (const auto& child : dump["root"]["children"]) {
            if (child["name"] == name) {
                return child;
            }
        }
        // A missing name gives JSON null. Indexing that with a key gives null again, so a lost
        // element fails the comparison instead of crashing the test.
        return nullptr;
    }
};

TEST_F(TreeDumpTest, ElementInItsStableForm)
{
    auto* title = Add(std::make_unique<ui::Label>("Rose Garden"), "Title");
    title->AddClass("title");
    title->style().SetPosition(ui::Position::Absolute);
    title->style().SetLeft(ui::Length::Px(10));
    title->style().SetTop(ui::Length::Px(20));
    title->style().SetWidth(ui::Length::Px(300));
    title->style().SetHeight(ui::Length::Px(40));
    title->style().SetOpacity(0.333333f);
    title->SetTranslate({5, 0, 0});
    title->SetScale(2);
    panel.UpdateLayout();
    auto dump = DumpTree(panel, "Hello");
    EXPECT_EQ(dump["scene"], "Hello");
    // Comparing text also fixes the key order and the number format. The scale of 2 works about
    // the centre (160, 40), so the world x is 160 - 300 + 5 = -135 and y is 40 - 40 = 0.
    EXPECT_EQ(
        Child(dump, "Title").dump(),
        R"({"name":"Title","type":"Label","classes":["title"],"text":"Rose Garden","display":"flex",)"
        R"("visibility":"visible","opacity":0.33,"layout":{"x":10.0,"y":20.0,"width":300.0,"height":40.0},)"
        R"("world":{"x":-135.0,"y":0.0,"width":600.0,"height":80.0},"translate":{"x":5.0,"y":0.0,"z":0.0},)"
        R"("scale":2.0,"rotate":0.0,"children":[]})");
}

TEST_F(TreeDumpTest, FieldsDumpTheirValueAndPasswordsTheirMask)
{
    Add(std::make_unique<ui::TextField>(), "Email")->SetValueWithoutNotify("ann@garden.test");
    auto* password = Add(std::make_unique<ui::TextField>(), "Password");
    password->SetPasswordField(true);
    password->SetValueWithoutNotify("secret1");
    Add(std::make_unique<ui::Toggle>("Beacons"), "Beacons")->SetValueWithoutNotify(true);
    Add(std::make_unique<ui::DropdownField>("", std::vector<std::string>{"+30", "+44"}, 1), "Dial");
    auto* hidden = Add(std::make_unique<ui::Element>(), "Hidden");
    hidden->style().SetVisibility(ui::Visibility::Hidden);
    hidden->style().SetDisplay(ui::Display::None);
    panel.UpdateLayout();
    auto dump = DumpTree(panel, "Profile");

    EXPECT_EQ(Child(dump, "Email")["value"], "ann@garden.test");
    EXPECT_EQ(Child(dump, "Password")["value"], "*******");
    // Searching the whole dump also catches the password under another key or in one of the
    // field's child parts.
    EXPECT_EQ(dump.dump().find("secret1"), std::string::npos);
    EXPECT_EQ(Child(dump, "Beacons")["value"], true);
    EXPECT_EQ(Child(dump, "Dial")["value"], "+44");
    // The index counts from zero, so 1 is the second choice.
    EXPECT_EQ(Child(dump, "Dial")["index"], 1);
    EXPECT_EQ(Child(dump, "Hidden")["display"], "none");
    EXPECT_EQ(Child(dump, "Hidden")["visibility"], "hidden");
    // A field's parts (its label and input) are in the tree too.
    EXPECT_FALSE(Child(dump, "Beacons")["children"].empty());
}

TEST_F(TreeDumpTest, WritesTheFileOrSaysWhyNot)
{
    TempDir temp;
    const auto& folder = temp.path();
    // The test never makes the "out" folder, so the write has to create it.
    ASSERT_TRUE(WriteTreeDump(panel, "Hello", (folder / "out/tree.json").string()).ok());
    std::ifstream written(folder / "out/tree.json");
    auto json = nlohmann::ordered_json::parse(written);
    EXPECT_EQ(json["root"]["name"], "PanelRoot");

    // A plain file now stands where the path needs a folder. The temporary stream closes at the
    // end of this statement, so the file is there before the write is tried.
    std::ofstream(folder / "file") << "x";
    auto failed = WriteTreeDump(panel, "Hello", (folder / "file/tree.json").string());
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().where, (folder / "file/tree.json").string());
}

}  // namespace
