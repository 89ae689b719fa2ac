/*
 * Puts the UI documents of a scene on the player's panel and lets components find elements in
 * them. InstallUi comes first: it provides the panel and the template library that Awake and
 * ReadTemplate look up on the player, and registers the factory that builds a UIDocument around a
 * template already read. Awake turns the template into an element tree, then OnEnable and
 * OnDisable pass ownership of its root between the component and the panel. The lookup functions
 * return plain pointers into such a tree and log an error in the asking component's name when they
 * find nothing.
 */
#include "platform/ui/ui_document.h"

#include "platform/engine/log.h"
#include "platform/engine/scene_file.h"
#include "platform/ui/button.h"

namespace ui {

UIDocument::UIDocument(std::shared_ptr<const DocumentTemplate> documentTemplate)
    : _template(std::move(documentTemplate))
{}

UIDocument::~UIDocument()
{
    // A root still on a panel goes with the component.
    if (Element* root = _root.get(); root && !_detached) {
        // RemoveFromParent hands back the owning pointer, and dropping it here destroys the root.
        // A root that is off the panel is freed by _detached itself.
        root->RemoveFromParent();
    }
}

void UIDocument::Awake()
{
    // A document made by the scene's factory already has its template; reading by source serves
    // one that was created without it.
    if (!_template && !source.empty()) {
        if (auto* library = player().Find<DocumentLibrary>()) {
            auto loaded = library->Template(player().AssetPath(source));
            if (loaded) {
                _template = loaded.value();
            } else {
                engine::Log::Error("UIDocument: {}", loaded.error().ToString());
            }
        }
    }
    if (!_template) {
        return;
    }
    // The instance starts off the panel. _detached owns it for now, while _root goes on pointing
    // at it after ownership has moved to the panel.
    _detached = _template->Instantiate();
    _root = _detached.get();
    InlineStyle& style = _detached->style();
    // An absolute position with four zero edges lays the root over the whole panel, so several
    // documents overlap instead of sharing the space.
    style.SetPosition(Position::Absolute);
    style.SetLeft(Length::Px(0));
    style.SetTop(Length::Px(0));
    style.SetRight(Length::Px(0));
    style.SetBottom(Length::Px(0));
    _detached->SetPickingMode(PickingMode::Ignore);
}

void UIDocument::OnEnable()
{
    Panel* panel = player().Find<Panel>();
    if (!panel || !_detached) {
        return;
    }
    // Before the root of the first later document of the scene that is on the same panel.
    Element& tree = panel->visualTree();
    // The end of the tree is the place when no later document is attached. With A and C attached
    // and B between them in scene order, the loop passes B, then finds C at index 1, and inserting
    // B at 1 gives A, B, C.
    int index = tree.childCount();
    bool later = false;
    for (UIDocument* other : player().FindObjectsOfType<UIDocument>()) {
        if (other == this) {
            later = true;
        } else if (later && other->_panel == panel && other->root()) {
            if (int at = tree.IndexOf(other->root()); at >= 0) {
                index = at;
                break;
            }
        }
    }
    // The move leaves _detached null, which is how OnDisable and the destructor know that the
    // panel owns the root.
    tree.Insert(index, std::move(_detached));
    _panel = panel;
}

void UIDocument::OnDisable()
{
    // Taking ownership back keeps the tree and its state for the next OnEnable. A root that was
    // never attached is still in _detached and stays there.
    if (Element* root = _root.get(); root && !_detached) {
        _detached = root->RemoveFromParent();
    }
    _panel = nullptr;
}

Element* DocumentRoot(const engine::Component& component, std::string_view owner)
{
    auto* document = component.GetComponent<UIDocument>();
    // A document without an instance has a null root and is reported in the same way as a missing
    // document.
    Element* root = document ? document->root() : nullptr;
    if (!root) {
        engine::Log::Error("{}: no UI document on its object", owner);
    }
    return root;
}

Element* ScreenRoot(const engine::Component& component, std::string_view owner)
{
    auto* document = component.GetComponent<UIDocument>();
    // A document on the object itself that has no root counts as none, so the search moves on to
    // the first one in the scene that has a root.
    if (!document || !document->root()) {
        document = nullptr;
        for (UIDocument* candidate : component.player().FindObjectsOfType<UIDocument>()) {
            if (candidate->root()) {
                document = candidate;
                break;
            }
        }
    }
    if (!document) {
        engine::Log::Error("{}: no UI document on the screen", owner);
        return nullptr;
    }
    return document->root();
}

Element* FindOnScreen(const Element& root, std::string_view name, std::string_view owner)
{
    Element* found = root.Q(name);
    if (!found) {
        engine::Log::Error("{}: the screen has no element \"{}\"", owner, name);
    }
    return found;
}

namespace {

// Scene bindings on the buttons of an object's UI document.
class DocumentButtons : public engine::ControlBinder
{
public:
    // Looks for the button in a throwaway instance of the template, because root() is null until
    // Awake. The first UI document among the components decides the answer; nullopt means that the
    // button exists.
    std::optional<std::string> Missing(const engine::PreparedObject& object,
                                       const std::string& control) const override
    {
        for (const auto& component : object.components) {
            if (auto* document = dynamic_cast<const UIDocument*>(component.get())) {
                const auto& made = document->documentTemplate();
                if (made && made->Instantiate()->Q<Button>(control)) {
                    return std::nullopt;
                }
                return "the document " + document->source + " has no button \"" + control + "\"";
            }
        }
        return "object '" + object.name + "' has no UI document for its bindings";
    }

    void Connect(engine::GameObject& object, const std::string& control, std::function<void()> press,
                 bool shown) const override
    {
        auto* document = object.GetComponent<UIDocument>();
        Button* button = document && document->root() ? document->root()->Q<Button>(control) : nullptr;
        if (!button) {
            return;  // checked when the scene was read
        }
        // A control that is not shown has its button hidden and its press left unconnected.
        if (!shown) {
            button->style().SetDisplay(Display::None);
            return;
        }
        button->clicked.Add(std::move(press));
    }
};

}  // namespace

void InstallUi(engine::Player& player, Panel& panel)
{
    player.registry().SetControlBinder(std::make_shared<DocumentButtons>());
    auto library = std::make_shared<DocumentLibrary>();
    player.Provide<Panel>(&panel);
    player.Provide<DocumentLibrary>(library.get());
    // The registry's factory owns the library, so it lives as long as the player.
    player.registry().RegisterFactory(
        engine::ComponentRegistry::kDocumentType,
        [&player, library](
            const engine::Json& settings,
            std::vector<engine::SettingsReader::Problem>& problems) -> std::unique_ptr<engine::Component> {
            engine::SettingsReader reader(settings);
            UIDocumentSettings read;
            ReadSettings(reader, read);
            reader.RejectUnknown();
            // The checks below build on each other: the source is tested for being empty once the
            // settings read without problems, and the template is loaded once there is a source.
            problems = reader.problems();
            if (problems.empty() && read.source.empty()) {
                problems.push_back({engine::Json::json_pointer("/source"), "a document needs a 'source'"});
            }
            if (!problems.empty()) {
                return nullptr;
            }
            auto loaded = library->Template(player.AssetPath(read.source));
            if (!loaded) {
                problems.push_back({engine::Json::json_pointer("/source"), loaded.error().ToString()});
                return nullptr;
            }
            auto document = std::make_unique<UIDocument>(loaded.value());
            // Copies the settings into the component's base, so that source still names the
            // document, as the message in Missing needs.
            static_cast<UIDocumentSettings&>(*document) = read;
            return document;
        });
    auto syncScreen = [&player, &panel] {
        if (panel.screenSize() !=
            Vec2{static_cast<float>(player.screenWidth()), static_cast<float>(player.screenHeight())}) {
            panel.SetScreenSize(player.screenWidth(), player.screenHeight());
        }
    };
    // Gives the panel its size before the first frame. The hooks compare again at input and just
    // before layout, so a size that changes within a frame still reaches that frame's layout.
    syncScreen();
    player.AddFrameHook(engine::FramePhase::Input, syncScreen);
    player.AddFrameHook(engine::FramePhase::Layout, [syncScreen, &panel] {
        syncScreen();
        panel.UpdateLayout();
    });
}

std::shared_ptr<const DocumentTemplate> ReadTemplate(engine::Player& player, const std::string& path,
                                                     std::initializer_list<const char*> parts,
                                                     std::string_view owner)
{
    auto* library = player.Find<DocumentLibrary>();
    if (!library) {
        engine::Log::Error("{}: no UI installed to read {}", owner, path);
        return nullptr;
    }
    auto read = library->Template(player.AssetPath(path));
    if (!read.ok()) {
        engine::Log::Error("{}: {}", owner, read.error().ToString());
        return nullptr;
    }
    // A throwaway instance shows whether the named parts exist, so that a caller can rely on them
    // in later instances. Their kind is not checked.
    const std::unique_ptr<Element> probe = read.value()->Instantiate();
    for (const char* part : parts) {
        if (!probe->Q(part)) {
            engine::Log::Error("{}: the template {} has no element \"{}\"", owner, path, part);
            return nullptr;
        }
    }
    return read.value();
}

}  // namespace ui
