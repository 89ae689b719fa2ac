#pragma once

#include "platform/engine/component.h"
#include "platform/engine/player.h"
#include "platform/engine/settings.h"
#include "platform/ui/document.h"
#include "platform/ui/panel.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace ui {

struct UIDocumentSettings
{
    std::string source;  // the document, relative to the player's assets root: "ui/map.uxml"
};
GARDEN_SETTINGS(UIDocumentSettings, source)

// A scene object's UI document. Awake makes a fresh instance of the document; its root fills
// the panel, lets pointers through where it has no element, and is on the player's panel while
// the component is enabled (OnEnable attaches, OnDisable detaches), stacked in scene order:
// a later document is drawn over an earlier one and picked first.
class UIDocument : public engine::Component, public UIDocumentSettings
{
public:
    using Settings = UIDocumentSettings;

    UIDocument() = default;
    // With the template already read (the scene's factory does this, so that a bad document
    // fails the scene's load).
    explicit UIDocument(std::shared_ptr<const DocumentTemplate> documentTemplate);
    ~UIDocument() override;

    // The instance's root, from Awake on; null before, or when there is no document. Valid
    // until the component is destroyed.
    Element* root() const { return _root.get(); }
    const std::shared_ptr<const DocumentTemplate>& documentTemplate() const { return _template; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<const DocumentTemplate> _template;
    std::unique_ptr<Element> _detached;  // the root while it is off the panel
    ElementRef _root;
    Panel* _panel = nullptr;  // where the root is, while attached
};

// The root of the UI document on `component`'s object; null after the error line
// "OWNER: no UI document on its object" when there is none.
Element* DocumentRoot(const engine::Component& component, std::string_view owner);

// The root of the screen's UI document for a component that may sit on an object of its own:
// the document on its object, else the first one of the loaded scene; null after the error line
// "OWNER: no UI document on the screen" when there is none.
Element* ScreenRoot(const engine::Component& component, std::string_view owner);

// The first element named `name` under `container`; null after the error line
// "OWNER: the screen has no element "NAME"" when there is none.
//
// The rule for a screen's own elements: content is named by what it shows (a pin by its point of
// interest's title, which may be "Title" or "CloseButton"), so a component finds its own elements
// once, when it wakes or starts and before any content is added, each under the nearest container
// of its own (the drawer's texts under "DrawerPanel"), and keeps them. A lookup by name after
// content has come may find the content instead.
Element* FindOnScreen(const Element& container, std::string_view name, std::string_view owner);
// The same for an element that must be a T: one of another kind counts as missing.
template <class T>
T* FindOnScreen(const Element& container, std::string_view name, std::string_view owner)
{
    return dynamic_cast<T*>(FindOnScreen(container, name, owner));
}

// Reads the UI template at `path` (under the player's assets) through the player's document
// library and checks that an instance holds every element of `parts`. Null after an error line
// that names `owner`, when there is no UI, the file is bad or a part is missing.
std::shared_ptr<const DocumentTemplate> ReadTemplate(engine::Player& player, const std::string& path,
                                                     std::initializer_list<const char*> parts,
                                                     std::string_view owner);

// Installs the UI on a player: registers the scene component type "UIDocument" (documents read
// through one DocumentLibrary under the assets root), provides the panel (ui::Panel) and the
// library (ui::DocumentLibrary), keeps the panel's screen size equal to the player's, and lays
// the panel out once per frame when something changed. The panel must outlive the player.
void InstallUi(engine::Player& player, Panel& panel);

}  // namespace ui
