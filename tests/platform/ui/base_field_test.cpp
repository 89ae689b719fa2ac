// The generic field: value, change notification, the overridable setter, label and input.
#include "platform/ui/base_field.h"

#include "platform/ui/panel.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

// A control built on the generic boolean field, as the app's toggle buttons are: it shows its
// value by a class set in the overridden setter, and holds only its label.
class Switch : public BaseField<bool>
{
public:
    explicit Switch(std::string label = {}) : BaseField<bool>(std::move(label))
    {
        Element* input = Q<Element>({}, inputUssClassName);
        input->AddClass("switch__input");
        _input = input->RemoveFromParent();
    }
    void SetValueWithoutNotify(bool value) override
    {
        BaseField<bool>::SetValueWithoutNotify(value);
        EnableClass("switch--on", value);
    }

private:
    std::unique_ptr<Element> _input;
};

TEST(BaseField, NotifiesChangesFromTheOldToTheNewValue)
{
    Switch field("Roses");
    std::vector<std::pair<bool, bool>> changes;
    field.RegisterValueChangedCallback(
        [&](ChangeEvent<bool>& e) { changes.emplace_back(e.previousValue(), e.newValue()); });
    field.SetValue(true);
    field.SetValue(true);  // no change, no notification
    field.SetValue(false);
    EXPECT_EQ(changes, (std::vector<std::pair<bool, bool>>{{false, true}, {true, false}}));
}

TEST(BaseField, EveryValueChangeGoesThroughTheOverridableSetter)
{
    Switch field;
    int notified = 0;
    field.RegisterValueChangedCallback([&](ChangeEvent<bool>&) { ++notified; });
    field.SetValue(true);
    EXPECT_TRUE(field.HasClass("switch--on"));
    field.SetValueWithoutNotify(false);
    EXPECT_FALSE(field.HasClass("switch--on"));
    EXPECT_FALSE(field.value());
    EXPECT_EQ(notified, 1);
}

TEST(BaseField, TheLabelIsInTheTreeOnlyWhileItHasText)
{
    Switch field("Herbs");
    EXPECT_EQ(field.hierarchyChildCount(), 1);  // the label; the input was taken out
    EXPECT_EQ(field.HierarchyChildAt(0), field.labelElement());
    EXPECT_TRUE(field.labelElement()->HasClass(BaseField<bool>::labelUssClassName));
    EXPECT_EQ(field.labelElement()->text(), "Herbs");
    field.SetLabel("");
    EXPECT_EQ(field.hierarchyChildCount(), 0);
    field.SetLabel("Trees");
    EXPECT_EQ(field.HierarchyChildAt(0), field.labelElement());
    EXPECT_EQ(field.label(), "Trees");
    EXPECT_EQ(field.inputElement()->parent(), nullptr);  // kept by the control, out of the tree
}

TEST(BaseField, ChangesBubbleToAncestors)
{
    Element row;
    auto* field = row.Add(std::make_unique<BaseField<int>>("Count"));
    int seen = 0;
    row.RegisterCallback<ChangeEvent<int>>([&](ChangeEvent<int>& e) { seen = e.newValue(); });
    field->SetValue(7);
    EXPECT_EQ(seen, 7);
    EXPECT_TRUE(field->HasClass(BaseField<int>::ussClassName));
    EXPECT_FALSE(field->SetAttribute("value", "12"));
    EXPECT_EQ(field->value(), 12);
    EXPECT_EQ(seen, 7);  // a document's value is set without notification
    EXPECT_TRUE(field->SetAttribute("value", "twelve"));
}

}  // namespace
}  // namespace ui
