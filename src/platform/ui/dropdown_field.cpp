/*
 * Shows one text out of a list and lets the user pick another from a pop-up menu. OpenMenu builds
 * a backdrop holding a scrolling list and hands it to the panel's visual tree, so the menu is no
 * child of the field and `_menu` only observes it. A tap on an item closes the menu and then goes
 * through SetIndex. The menu's handlers hold a plain pointer to the field, so the menu has to go
 * first: the destructor and the detach hook both close it.
 */
#include "platform/ui/dropdown_field.h"

#include "platform/ui/panel.h"
#include "platform/ui/scroll_view.h"

#include <algorithm>

namespace ui {

DropdownField::DropdownField(std::string label, std::vector<std::string> choices, int index)
    : BaseField<std::string>(std::move(label), std::make_unique<TextElement>()), _choices(std::move(choices))
{
    AddClass(ussClassName);
    SetFocusable(true);
    inputElement()->AddClass(textUssClassName);
    SetIndex(index);
    auto open = [this](EventBase&) { OpenMenu(); };
    RegisterCallback<ClickEvent>(open);
    RegisterCallback<NavigationSubmitEvent>(open);
}

DropdownField::~DropdownField()
{
    // The panel's tree owns the menu, so it would outlive the field and its handlers would call
    // into a destroyed object.
    CloseMenu();
}

void DropdownField::SetChoices(std::vector<std::string> choices)
{
    _choices = std::move(choices);
    // Setting the same value again looks up its place in the new list without telling listeners.
    SetValueWithoutNotify(value());
}

void DropdownField::SetIndex(int index)
{
    const bool valid = index >= 0 && index < static_cast<int>(_choices.size());
    SetValue(valid ? _choices[static_cast<size_t>(index)] : std::string());
    // Set again after the value because a lookup by text finds the first equal choice: with A, B,
    // A and index 2 it gives 0, and this line puts 2 back.
    _index = valid ? index : -1;
}

void DropdownField::SetValueWithoutNotify(std::string value)
{
    auto it = std::find(_choices.begin(), _choices.end(), value);
    _index = it == _choices.end() ? -1 : static_cast<int>(it - _choices.begin());
    if (auto* text = static_cast<TextElement*>(inputElement())) {
        text->SetText(value);
    }
    // Last, because the value is moved away here and the lookup and the shown text still need it.
    BaseField<std::string>::SetValueWithoutNotify(std::move(value));
}

namespace {

// The chosen item at the top of the list (as far as the list scrolls) once it has its place: the
// list's own range update for the same layout runs first.
void ScrollToOnFirstLayout(ScrollView& list, Element& item)
{
    // Shared because the handler may be copied with its std::function. It stays registered, and
    // the flag keeps later layouts from undoing the user's scrolling.
    auto done = std::make_shared<bool>(false);
    list.contentContainer()->RegisterCallback<GeometryChangedEvent>(
        [&list, chosen = ElementRef(&item), done](GeometryChangedEvent&) {
            if (Element* e = chosen.get(); e && !*done) {
                *done = true;
                list.SetScrollOffset({0, e->layout().y});
            }
        });
}

}  // namespace

void DropdownField::OpenMenu()
{
    if (_menu || !panel()) {
        return;
    }
    Panel& owner = *panel();
    // A backdrop over the whole panel catches the taps beside the list.
    auto backdrop = std::make_unique<Element>();
    backdrop->AddClass(menuUssClassName);
    InlineStyle& b = backdrop->style();
    b.SetPosition(Position::Absolute);
    for (auto set :
         {&InlineStyle::SetLeft, &InlineStyle::SetTop, &InlineStyle::SetRight, &InlineStyle::SetBottom}) {
        (b.*set)(Length::Px(0));
    }
    backdrop->RegisterCallback<ClickEvent>([this](ClickEvent& e) {
        // Clicks on items and on the list bubble up to here with another target; only one on the
        // backdrop itself closes the menu.
        if (e.target() == e.currentTarget()) {
            CloseMenu();
        }
    });
    // The list hangs under the field, as wide as it, down to the panel's bottom at most.
    const Rect field = worldBound();
    auto list = std::make_unique<ScrollView>(ScrollViewMode::Vertical);
    InlineStyle& l = list->style();
    l.SetPosition(Position::Absolute);
    l.SetLeft(Length::Px(field.x));
    l.SetTop(Length::Px(field.yMax()));
    l.SetWidth(Length::Px(field.width));
    // A panel 800 high and a field ending at 760 leave 40; a field ending below the panel gives 0,
    // not a negative height.
    l.SetMaxHeight(Length::Px(std::max(0.0f, owner.size().y - field.yMax())));
    for (size_t i = 0; i < _choices.size(); ++i) {
        auto item = std::make_unique<Label>(_choices[i]);
        item->AddClass(itemUssClassName);
        item->EnableClass(selectedItemUssClassName, static_cast<int>(i) == _index);
        item->RegisterCallback<ClickEvent>([this, i](ClickEvent&) {
            // Closed before the choice is made, so handlers of the value change already find the
            // menu gone.
            CloseMenu();
            SetIndex(static_cast<int>(i));
        });
        Element* added = list->Add(std::move(item));
        if (static_cast<int>(i) == _index) {
            ScrollToOnFirstLayout(*list, *added);
        }
    }
    backdrop->Add(std::move(list));
    // The menu looks as its document says: the sheets in force at the field, outer ones first.
    std::vector<const Element*> ancestors;
    for (const Element* e = this; e; e = e->parent()) {
        ancestors.push_back(e);
    }
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        for (const auto& sheet : (*it)->styleSheets()) {
            backdrop->AddStyleSheet(sheet);
        }
    }
    _menu = owner.visualTree().Add(std::move(backdrop));
}

void DropdownField::CloseMenu()
{
    if (Element* menu = _menu.get()) {
        // Cleared before the removal, so that a nested call during the detach finds no menu and
        // returns.
        _menu = nullptr;
        // Dropped at once: a click handler of the menu that closes it runs on a kept copy.
        menu->RemoveFromParent();
    }
}

void DropdownField::OnDetachingFromPanel()
{
    CloseMenu();
}

std::optional<std::string> DropdownField::SetAttribute(std::string_view name, std::string_view value)
{
    if (name == "choices") {
        std::vector<std::string> choices;
        std::string_view rest = value;
        while (!rest.empty()) {
            const size_t comma = rest.find(',');
            // Empty pieces between commas count, a trailing comma adds none: "a,,b" gives three
            // choices, "a,b," gives two.
            choices.emplace_back(Trim(rest.substr(0, comma)));
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
        SetChoices(std::move(choices));
        return std::nullopt;
    }
    if (name == "index") {
        int index = -1;
        if (auto error = ParseInt(value, index)) {
            return error;
        }
        // Checked against the choices set so far, so "choices" has to come before "index". Out of
        // range is no error but empties the value, and among equal texts the first one's index is
        // kept.
        const bool valid = index >= 0 && index < static_cast<int>(_choices.size());
        SetValueWithoutNotify(valid ? _choices[static_cast<size_t>(index)] : std::string());
        return std::nullopt;
    }
    return BaseField<std::string>::SetAttribute(name, value);
}

}  // namespace ui
