#pragma once

#include "platform/engine/result.h"
#include "platform/ui/style.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Element;

// One rule's selector: compounds from the outermost to the element itself, each joined to the
// next by a descendant (space) or child (>) combinator.
struct Selector
{
    struct Compound
    {
        std::string type;  // empty or "*": any
        std::string name;  // #name, empty: any
        std::vector<std::string> classes;
        bool childOfPrevious = false;  // joined to the compound before it by '>'
    };
    std::vector<Compound> compounds;
    std::uint32_t specificity = 0;  // names, classes and types, in that weight

    bool Matches(const Element& element) const;
};

// A rule matching an element, with where it stands in the cascade.
struct MatchedRule
{
    std::uint32_t specificity;
    std::uint32_t order;  // sheet, then rule
    const StyleValues* values;
};

// A style sheet: a CSS subset. Rules "selectors { property: value; ... }" with comments
// /* ... */; selectors of types (Button), names (#CloseButton), classes (.pin), compounds of
// them (Button.pin#Main), the universal selector (*), descendant (A B) and child (A > B)
// combinators, and lists (A, B). Later rules win over earlier ones of the same specificity.
// Values: see StyleValues::Declare. Immutable once read; shared by every element using it.
class StyleSheet
{
public:
    // A malformed sheet, an unknown property or a bad value is an error naming `path` and the
    // line; nothing of such a sheet is kept.
    static engine::Result<StyleSheet> Parse(const std::string& path, std::string_view text);
    static engine::Result<StyleSheet> Read(const std::string& path);

    const std::string& path() const { return _path; }
    size_t ruleCount() const { return _rules.size(); }
    // The pictures its rules name, each once, in the sheet's order.
    const std::vector<std::string>& pictures() const { return _pictures; }

    // Appends the rules that match `element`; `sheetOrder` ranks this sheet among those that
    // apply to the element.
    void CollectMatches(const Element& element, std::uint32_t sheetOrder,
                        std::vector<MatchedRule>& out) const;

private:
    struct Rule
    {
        Selector selector;
        std::uint32_t declarations;  // index in _declarations
    };
    using Index = std::map<std::string, std::vector<std::uint32_t>, std::less<>>;
    void AddToIndex(std::uint32_t rule);
    void Collect(const std::vector<std::uint32_t>& rules, const Element& element, std::uint32_t sheetOrder,
                 std::vector<MatchedRule>& out) const;

    std::string _path;
    std::vector<Rule> _rules;  // one per selector of a list, in the sheet's order
    std::vector<StyleValues> _declarations;
    std::vector<std::string> _pictures;
    // Rules by the most telling part of their last compound: its name, else a class, else its
    // type; rules with none of them (*) match every element.
    Index _byName;
    Index _byClass;
    Index _byType;
    std::vector<std::uint32_t> _universal;
};

}  // namespace ui
