// Scene bindings from named buttons of a UI document to operations of components.
#include "platform/engine/engine.h"
#include "platform/engine/scene_file.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ui {
namespace {

// A component that records what was called on it: bumps counts runs of an operation without an
// argument, said keeps in order the arguments of one that takes text. The tests read these fields
// after pressing buttons, so they see both that a binding ran and on which object's Counter.
struct Counter : engine::Component
{
    int bumps = 0;
    std::vector<std::string> said;
    void Bump() { ++bumps; }
    void Say(const std::string& text) { said.push_back(text); }
    // Does nothing, because its binding is only there to be unavailable: the condition it is
    // registered with answers false.
    void Hidden() {}
    // Works on the player and needs no Counter, so a binding names only the type. The result of
    // the load is dropped; a test sees success through the player's scene name.
    static void Jump(engine::Player& player, const std::string& scene) { (void)player.LoadScene(scene); }
};

class SceneBindingsTest : public ::testing::Test
{
protected:
    // The operations must be registered before any scene is loaded or prepared, since the "call"
    // of a binding is looked up in this registry by component type and operation name.
    SceneBindingsTest()
    {
        InstallUi(player, panel);
        auto& registry = player.registry();
        registry.Register<Counter>("Counter");
        registry.RegisterOperation("Counter", "Bump", &Counter::Bump);
        registry.RegisterOperation("Counter", "Say", &Counter::Say);
        registry.RegisterStaticOperation("Counter", "Jump", &Counter::Jump);
        // The extra function tells whether the operation can run in this player. Answering false
        // hides the bound button, yet the name stays among the operations the registry lists in
        // its errors.
        registry.RegisterOperation("Counter", "Hidden", &Counter::Hidden,
                                   [](engine::Player&) { return false; });
    }
    // Gives the first object of that name in the player's order, or null when there is none.
    engine::GameObject* Object(const std::string& name)
    {
        for (const auto& o : player.objects()) {
            if (o->name() == name) {
                return o.get();
            }
        }
        return nullptr;
    }
    // Looks the button up by name within that object's own document. The object must exist and
    // carry a UIDocument, as neither lookup is checked here.
    Button* ButtonOf(const std::string& object, const std::string& name)
    {
        return Object(object)->GetComponent<UIDocument>()->root()->Q<Button>(name);
    }
    engine::Result<std::vector<engine::PreparedObject>> Prepare(const std::string& bindings,
                                                                const std::string& extraObjects = "")
    {
        auto file = engine::JsonFile::Parse(
            "scenes/test.json",
            "{\"objects\": [\n{\"name\": \"Card\", \"document\": \"ui/card.uxml\", \"components\": "
            "[{\"type\": \"Counter\"}],\n\"bindings\": [\n" +
                bindings + "\n]}" + extraObjects + "\n]}");
        if (!file) {
            return file.error();
        }
        return engine::PrepareScene(file.value(), player.registry());
    }

    // Declared before the player so that it is destroyed after it, as the player's UI is installed
    // on this panel.
    Panel panel;
    engine::Player player{engine::PlayerOptions{GARDEN_TEST_DATA_DIR}};
};

TEST_F(SceneBindingsTest, PressesRunTheBoundOperations)
{
    ASSERT_TRUE(player.LoadScene("bindings").ok());
    auto* card = Object("Card")->GetComponent<Counter>();
    auto* overlay = Object("Overlay")->GetComponent<Counter>();
    ButtonOf("Card", "InfoButton")->clicked.Raise();
    ButtonOf("Card", "InfoButton")->clicked.Raise();
    ButtonOf("Card", "PoiTitle")->clicked.Raise();  // on the other object, with its argument
    EXPECT_EQ(card->bumps, 2);
    EXPECT_THAT(overlay->said, ::testing::ElementsAre("hello"));
    // Both objects have a Counter, so this shows that the text went to the named object and not
    // also to the button's own.
    EXPECT_TRUE(card->said.empty());

    // A control bound to an operation that cannot run here is hidden.
    EXPECT_EQ(ButtonOf("Overlay", "Close")->computedStyle().display, Display::None);
    EXPECT_EQ(ButtonOf("Card", "InfoButton")->computedStyle().display, Display::Flex);

    // A static operation: the scene changes at the end of the frame of the press.
    Button* close = ButtonOf("Card", "CloseButton");
    player.AddFrameHook(engine::FramePhase::Input, [&] {
        if (close) {
            close->clicked.Raise();
            // The hook stays registered, so clearing the pointer limits it to one press and keeps
            // it from touching the button after its scene is gone.
            close = nullptr;
        }
    });
    player.Step(0.01);
    EXPECT_EQ(player.sceneName(), "empty");
}

TEST_F(SceneBindingsTest, APressAfterTheTargetsEndDoesNothing)
{
    ASSERT_TRUE(player.LoadScene("bindings").ok());
    auto* overlay = Object("Overlay")->GetComponent<Counter>();
    // The button belongs to Card, so it outlives the Counter on Overlay that its binding calls.
    Button* title = ButtonOf("Card", "PoiTitle");
    player.Destroy(overlay);
    title->clicked.Raise();  // being destroyed: not called
    // The step completes the destruction, so the two presses meet the target in two states: marked
    // for destruction, then gone. The Overlay object itself remains.
    player.Step(0.01);
    title->clicked.Raise();  // gone
    EXPECT_EQ(Object("Overlay")->GetComponent<Counter>(), nullptr);
}

TEST_F(SceneBindingsTest, BadBindingsFailTheLoadAtTheirPosition)
{
    // Gives every case a second object with neither components nor a document, the target of the
    // "has no Counter" case.
    const std::string second = ",\n{\"name\": \"Plain\"}";
    struct Case
    {
        // Columns count from 1 at the binding's opening brace. In {"button": "InfoButton", "call":
        // ...} the button's value starts at column 12 and the call's at 34; an "object" in between
        // has its value at 36. A missing key is reported at the brace itself, 4:1.
        const char* binding;
        const char* error;
    } cases[] = {
        {R"({"button": "NoSuchButton", "call": "Counter.Bump"})",
         "scenes/test.json:4:12: the document ui/card.uxml has no button \"NoSuchButton\""},
        {R"({"button": "Note", "call": "Counter.Bump"})",  // a label, not a button
         "scenes/test.json:4:12: the document ui/card.uxml has no button \"Note\""},
        {R"({"button": "InfoButton", "call": "Nobody.Bump"})",
         "scenes/test.json:4:34: unknown component type 'Nobody'"},
        {R"({"button": "InfoButton", "call": "Counter.Fly"})",
         "scenes/test.json:4:34: Counter has no operation 'Fly' (it offers Bump, Hidden, Jump, Say)"},
        {R"({"button": "InfoButton", "call": "Bump"})",
         "scenes/test.json:4:34: 'call' must be TYPE.OPERATION, not 'Bump'"},
        {R"({"button": "InfoButton", "object": "Nowhere", "call": "Counter.Bump"})",
         "scenes/test.json:4:36: no object 'Nowhere' in the scene"},
        {R"({"button": "InfoButton", "object": "Plain", "call": "Counter.Bump"})",
         "scenes/test.json:4:36: object 'Plain' has no Counter"},
        {R"({"button": "InfoButton", "call": "Counter.Say"})",
         "scenes/test.json:4:1: Counter.Say needs an 'argument'"},
        {R"({"button": "InfoButton", "call": "Counter.Bump", "argument": "x"})",
         "scenes/test.json:4:62: Counter.Bump takes no argument"},
        {R"({"button": "InfoButton", "object": "Card", "call": "Counter.Jump", "argument": "x"})",
         "scenes/test.json:4:36: Counter.Jump is static: it is bound through its type, on no object"},
        {R"({"button": "InfoButton", "call": "Counter.Bump", "when": "now"})",
         "scenes/test.json:4:58: unknown key 'when' in binding"},
        {R"({"call": "Counter.Bump"})", "scenes/test.json:4:1: missing key 'button'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.binding);
        auto prepared = Prepare(c.binding, second);
        ASSERT_FALSE(prepared.ok());
        EXPECT_EQ(prepared.error().ToString(), c.error);
    }
    // A binding on an object without a document.
    auto file = engine::JsonFile::Parse(
        "scenes/test.json",
        R"({"objects": [{"name": "o", "bindings": [{"button": "B", "call": "Counter.Jump", "argument": "x"}]}]})");
    // Built without Prepare, whose Card always has a document.
    auto prepared = engine::PrepareScene(file.value(), player.registry());
    ASSERT_FALSE(prepared.ok());
    EXPECT_NE(prepared.error().ToString().find("object 'o' has no UI document for its bindings"),
              std::string::npos)
        << prepared.error().ToString();
    // A bad scene keeps the old one.
    ASSERT_TRUE(player.LoadScene("bindings").ok());
}

}  // namespace
}  // namespace ui
