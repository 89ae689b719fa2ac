// The UIDocument component and the UI's installation on a player.
#include "platform/ui/ui_document.h"

#include "platform/engine/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/text_element.h"
#include "platform/ui/ui_test_support.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

// Finds its document's elements when it starts, as the app's screens do.
struct Probe : engine::Component
{
    // Hands on the root seen in Awake, so a later match with the document's root shows that the
    // root existed by then and that Awake ran before Start.
    void Start() override
    {
        title = GetComponent<UIDocument>()->root()->Q<Label>("Title");
        rootInAwake = awakeRoot;
    }
    void Awake() override { awakeRoot = GetComponent<UIDocument>()->root(); }
    Label* title = nullptr;
    Element* awakeRoot = nullptr;
    Element* rootInAwake = nullptr;
};

class UIDocumentTest : public ::testing::Test
{
protected:
    UIDocumentTest()
    {
        // The UI and the Probe type are set up before a test loads a scene that uses them.
        InstallUi(player, panel);
        player.registry().Register<Probe>("Probe");
    }
    // Gives the document of the first object with this name, or null when no object has it. The
    // tests use the result unchecked, so the name must be in the loaded scene.
    UIDocument* DocumentOf(const std::string& object)
    {
        for (const auto& o : player.objects()) {
            if (o->name() == object) {
                return o->GetComponent<UIDocument>();
            }
        }
        return nullptr;
    }
    std::vector<Element*> Layers()
    {
        std::vector<Element*> layers;
        for (Element* e : panel.visualTree().Children()) {
            layers.push_back(e);
        }
        return layers;
    }

    // Declared before the player and so destroyed after it, because InstallUi ties the player to
    // this panel.
    Panel panel;
    engine::Player player{engine::PlayerOptions{GARDEN_TEST_DATA_DIR}};
};

TEST_F(UIDocumentTest, DocumentsAreOnThePanelInSceneOrderWhileEnabled)
{
    ASSERT_TRUE(player.LoadScene("documents")) << "scene";
    UIDocument* map = DocumentOf("Map");
    UIDocument* overlay = DocumentOf("Overlay");
    UIDocument* second = DocumentOf("SecondMap");
    // InstallUi makes the panel available through the player's own lookup.
    EXPECT_EQ(player.Find<Panel>(), &panel);
    EXPECT_EQ(Layers(), (std::vector<Element*>{map->root(), overlay->root(), second->root()}));
    EXPECT_EQ(map->documentTemplate(), second->documentTemplate());  // read once
    EXPECT_NE(map->root(), second->root());                          // instantiated twice

    // Both go off and come back with the overlay first. Simply appending would give second,
    // overlay, map, so a returning root has to be placed by its scene order.
    overlay->SetEnabled(false);
    map->SetEnabled(false);
    EXPECT_EQ(Layers(), (std::vector<Element*>{second->root()}));
    EXPECT_NE(overlay->root(), nullptr);  // kept while off the panel
    overlay->SetEnabled(true);
    map->SetEnabled(true);
    EXPECT_EQ(Layers(), (std::vector<Element*>{map->root(), overlay->root(), second->root()}));

    // Loading another scene takes the roots of the old one off the panel.
    ASSERT_TRUE(player.LoadScene("empty"));
    EXPECT_TRUE(Layers().empty());
}

TEST_F(UIDocumentTest, ComponentsFindTheirElementsFromAwakeOn)
{
    ASSERT_TRUE(player.LoadScene("documents"));
    // Start fills in the fields read below, so a frame has to run first.
    player.Step(0.02);
    Probe* probe = DocumentOf("Map")->GetComponent<Probe>();
    EXPECT_EQ(probe->rootInAwake, DocumentOf("Map")->root());
    ASSERT_NE(probe->title, nullptr);
    EXPECT_EQ(probe->title->text(), "Garden");
}

TEST_F(UIDocumentTest, RootsFillThePanelAndLetPointersThrough)
{
    ASSERT_TRUE(player.LoadScene("documents"));
    // The second map comes last in the order and would otherwise lie on top of the other two.
    DocumentOf("SecondMap")->SetEnabled(false);
    player.Step(0.02);
    EXPECT_TRUE(NearRect(DocumentOf("Map")->root()->layout(), {0, 0, 1080, 1920}));
    EXPECT_EQ(panel.Pick({1050, 30})->name(), "Close");           // the overlay on top
    EXPECT_EQ(panel.Pick({500, 1000})->name(), "MapScrollView");  // through the overlay's empty root
}

TEST_F(UIDocumentTest, LayoutRunsOncePerFrameOnlyAfterAChange)
{
    ASSERT_TRUE(player.LoadScene("documents"));
    player.Step(0.02);
    // Taken after the first frame, so that the checks below count passes from a settled layout.
    const int passes = panel.layoutPasses();
    player.Step(0.02);
    player.Step(0.02);
    EXPECT_EQ(panel.layoutPasses(), passes);
    Label* title = DocumentOf("Map")->root()->Q<Label>("Title");
    title->SetText("Anthemion Botanical Garden");
    title->style().SetFontSize(40);
    // Changing the text and the font size just marks work to do. The next frame covers both
    // changes in one pass.
    EXPECT_EQ(panel.layoutPasses(), passes);
    player.Step(0.02);
    EXPECT_EQ(panel.layoutPasses(), passes + 1);
    EXPECT_EQ(title->layout().height, 40);
}

TEST_F(UIDocumentTest, ABadDocumentFailsTheSceneWithItsFileAndLine)
{
    ASSERT_TRUE(player.LoadScene("documents"));
    auto loaded = player.LoadScene("broken_document");
    ASSERT_FALSE(loaded);
    const std::string error = loaded.error().ToString();
    // The error gives two places: the line of the scene file that asks for the document, and the
    // line inside the document where the unknown element stands.
    EXPECT_NE(error.find("broken_document.json:5:"), std::string::npos) << error;
    EXPECT_NE(error.find("ui/broken.uxml:3: unknown element type 'Buton'"), std::string::npos) << error;
    EXPECT_EQ(player.sceneName(), "documents");  // the old scene stays
    EXPECT_EQ(Layers().size(), 3u);

    auto missing = player.LoadScene("missing_document");
    // Stops here if the load succeeds, since error() needs a failed result.
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().ToString().find("none.uxml: cannot read UI document"), std::string::npos)
        << missing.error().ToString();
}

TEST_F(UIDocumentTest, TheScreenSizeFollowsThePlayer)
{
    // Half the 1080 by 1920 panel in both directions gives a scale of 0.5. The screen point (270,
    // 480) divided by 0.5 is (540, 960) on the panel. The frame in between carries the new size
    // over.
    player.SetScreenSize(540, 960);
    player.Step(0.02);
    EXPECT_FLOAT_EQ(panel.scaleFactor(), 0.5f);
    EXPECT_TRUE(NearPoint(panel.ScreenToPanel({270, 480}), {540, 960}));
}

}  // namespace
}  // namespace ui
