/*
 * Turns the text of a CSS subset into rules and finds those that match an element. Parse blanks
 * the comments, then takes one block after another: its declarations are stored once, and each
 * selector before it becomes a rule that refers to them by index and is filed in one lookup
 * bucket. CollectMatches opens the buckets that the element's name, classes and type lead to and
 * tests the full selectors found there. The parsing helpers report a failure as a message, to
 * which Parse adds path and line; the first error drops the half-built sheet.
 */
#include "platform/ui/style_sheet.h"

#include "platform/engine/json_file.h"
#include "platform/ui/element.h"
#include "platform/ui/style_parser.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace ui {
namespace {

using engine::Error;

bool IsIdentifierChar(char c)
{
    // Bytes from 0x80 up are the parts of multi-byte UTF-8 characters, so names outside ASCII pass
    // whole. The cast matters where char is signed, as such bytes would compare as negative.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// The text with comments blanked out (line breaks kept, so that offsets keep their lines).
std::optional<size_t> BlankComments(std::string& text)
{
    for (size_t at = text.find("/*"); at != std::string::npos; at = text.find("/*", at)) {
        const size_t end = text.find("*/", at + 2);
        if (end == std::string::npos) {
            return at;
        }
        for (size_t i = at; i < end + 2; ++i) {
            if (text[i] != '\n') {
                text[i] = ' ';
            }
        }
        at = end + 2;
    }
    return std::nullopt;
}

// Reads one compound such as Button.pin#Main and adds its weight to the selector's running total.
// Types count 1, classes 1 << 10 and names 1 << 20, so one comparison of integers ranks names
// first; the example gives 1 + 1024 + 1048576 = 1049601. The ranks stay apart while a selector has
// fewer than 1024 parts of a kind.
std::optional<std::string> ParseCompound(std::string_view text, Selector::Compound& out,
                                         std::uint32_t& specificity)
{
    size_t i = 0;
    auto identifier = [&]() {
        const size_t start = i;
        while (i < text.size() && IsIdentifierChar(text[i])) {
            ++i;
        }
        return std::string(text.substr(start, i - start));
    };
    // The star leaves the type empty, which matches any element, and adds no weight.
    if (i < text.size() && text[i] == '*') {
        ++i;
    } else if (i < text.size() && IsIdentifierChar(text[i])) {
        out.type = identifier();
        specificity += 1;
    }
    while (i < text.size()) {
        const char kind = text[i++];
        if (kind != '#' && kind != '.') {
            if (kind == ':') {
                return "pseudo-classes are not supported: '" + std::string(text) + "'";
            }
            return "unexpected '" + std::string(1, kind) + "' in selector '" + std::string(text) + "'";
        }
        std::string part = identifier();
        if (part.empty()) {
            return "a name must follow '" + std::string(1, kind) + "' in '" + std::string(text) + "'";
        }
        if (kind == '#') {
            out.name = std::move(part);
            specificity += 1 << 20;
        } else {
            out.classes.push_back(std::move(part));
            specificity += 1 << 10;
        }
    }
    return std::nullopt;
}

// Splits a selector at whitespace and '>' into compounds. A '>' is remembered in `child` until the
// next compound takes it, so "A>B" and "A > B" read the same. On an error `out` may be partly
// filled.
std::optional<std::string> ParseSelector(std::string_view text, Selector& out)
{
    bool child = false;
    size_t i = 0;
    while (true) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) {
            ++i;
        }
        if (i == text.size()) {
            break;
        }
        if (text[i] == '>') {
            // Refuses "> A", which has nothing on the left, and "A > > B", where the first '>' is
            // still waiting for its compound.
            if (child || out.compounds.empty()) {
                return "'>' must stand between two compounds in '" + std::string(Trim(text)) + "'";
            }
            child = true;
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && text[i] != '\r' &&
               text[i] != '>') {
            ++i;
        }
        Selector::Compound compound;
        compound.childOfPrevious = child;
        child = false;
        if (auto error = ParseCompound(text.substr(start, i - start), compound, out.specificity)) {
            return error;
        }
        out.compounds.push_back(std::move(compound));
    }
    // A `child` still set here means that the text ended in '>'. Blank text, as between the commas
    // of "A,,B", fails here too.
    if (out.compounds.empty() || child) {
        return "incomplete selector '" + std::string(Trim(text)) + "'";
    }
    return std::nullopt;
}

bool MatchesCompound(const Selector::Compound& compound, const Element& element)
{
    // The type has to be the exact typeName(), with no regard to base classes: a TextElement
    // selector does not match a Label.
    if (!compound.type.empty() && element.typeName() != compound.type) {
        return false;
    }
    if (!compound.name.empty() && element.name() != compound.name) {
        return false;
    }
    for (const std::string& className : compound.classes) {
        if (!element.HasClass(className)) {
            return false;
        }
    }
    return true;
}

// Whether compounds first..last, each joined to the next by '>', match with `last` on `element`; the
// element that `first` matched, or null.
const Element* MatchChain(const std::vector<Selector::Compound>& compounds, size_t first, size_t last,
                          const Element& element)
{
    const Element* at = &element;
    // The index counts down without a sign, so `first` must not exceed `last`; the return at
    // `first` comes before it could wrap below zero.
    for (size_t i = last;; --i) {
        if (!MatchesCompound(compounds[i], *at)) {
            return nullptr;
        }
        if (i == first) {
            return at;
        }
        at = at->parent();
        if (!at) {
            return nullptr;
        }
    }
}

}  // namespace

// Right to left, a chain of '>' compounds at a time: each chain takes the nearest ancestor where it
// matches, which leaves the most ancestors to the chains left of it, so no choice is ever undone
// and a match costs at most the depth times the number of compounds.
bool Selector::Matches(const Element& element) const
{
    if (compounds.empty()) {
        return false;
    }
    // For "A B > C D" the chains are D, then B > C, then A. D has to match the element itself,
    // while the others may match at any ancestor above the chain before them.
    size_t last = compounds.size() - 1;
    const Element* from = &element;
    for (bool anchored = true;; anchored = false) {
        size_t first = last;
        while (first > 0 && compounds[first].childOfPrevious) {
            --first;
        }
        const Element* top = nullptr;
        // An anchored chain gets one try, at the element itself; later ones climb until they match
        // or the root is passed.
        for (const Element* at = from; at && !top; at = anchored ? nullptr : at->parent()) {
            top = MatchChain(compounds, first, last, *at);
        }
        if (!top) {
            return false;
        }
        if (first == 0) {
            return true;
        }
        last = first - 1;
        // The next chain must lie strictly above this one. At the root this becomes null, the
        // search loop does not run, and the selector fails.
        from = top->parent();
    }
}

engine::Result<StyleSheet> StyleSheet::Read(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return Error{"cannot read style sheet", path};
    }
    std::ostringstream text;
    // An empty file adds nothing to the stream, so Parse gets empty text and returns a sheet
    // without rules.
    text << file.rdbuf();
    return Parse(path, text.str());
}

engine::Result<StyleSheet> StyleSheet::Parse(const std::string& path, std::string_view source)
{
    std::string text(source);
    // Offsets count in the blanked text, whose length and line breaks equal those of the source,
    // so the line is right for the original too.
    auto errorAt = [&](size_t offset, std::string message) {
        return Error{std::move(message),
                     path + ":" + std::to_string(engine::PositionOfOffset(text, offset).line)};
    };
    if (auto open = BlankComments(text)) {
        return errorAt(*open, "unclosed comment");
    }
    StyleSheet sheet;
    sheet._path = path;
    size_t at = 0;
    while (true) {
        at = text.find_first_not_of(" \t\r\n", at);
        if (at == std::string::npos) {
            break;
        }
        const size_t open = text.find_first_of("{};", at);
        // Meeting '}' or ';' before '{' means a stray end or a declaration outside a block. The
        // error then points at that character, or at the start of the selector if none of the
        // three follows.
        if (open == std::string::npos || text[open] != '{') {
            return errorAt(open == std::string::npos ? at : open, "expected '{' after the selector");
        }
        // A declaration block ends at the first '}' outside quotes.
        size_t close = open + 1;
        // Holds the quote character that is open, or 0. The other kind of quote does not end it,
        // so a brace in "it's }" is plain text. A quote left open runs to the end of the text and
        // is reported as a missing '}'.
        char quote = 0;
        for (; close < text.size(); ++close) {
            const char c = text[close];
            if (quote) {
                quote = c == quote ? 0 : quote;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '}' || c == '{') {
                break;
            }
        }
        if (close == text.size()) {
            return errorAt(open, "the rule has no closing '}'");
        }
        if (text[close] == '{') {
            return errorAt(close, "nested '{' in a rule");
        }
        StyleValues values;
        size_t bad = 0;
        if (auto error =
                values.DeclareBlock(std::string_view(text).substr(open + 1, close - open - 1), &bad)) {
            // `bad` counts from the start of the block, which lies one past the '{'.
            return errorAt(open + 1 + bad, *error);
        }
        // The index that the block gets when it is pushed below. Rules keep an index because the
        // vector may move its items as it grows.
        const auto declarations = static_cast<std::uint32_t>(sheet._declarations.size());
        // `picture` refers into `values`, so it has to be read before `values` is moved away.
        if (const Picture& picture = values.backgroundImage();
            !picture.empty() && std::find(sheet._pictures.begin(), sheet._pictures.end(), picture.path) ==
                                    sheet._pictures.end()) {
            sheet._pictures.push_back(picture.path);
        }
        sheet._declarations.push_back(std::move(values));
        // One rule per selector of the list.
        std::string_view list = std::string_view(text).substr(at, open - at);
        size_t start = 0;
        // The bound includes the size so that a trailing comma is noticed: "A," leaves an empty
        // last selector, which ParseSelector refuses.
        while (start <= list.size()) {
            size_t comma = list.find(',', start);
            std::string_view one = list.substr(start, comma == list.npos ? list.npos : comma - start);
            Rule rule{{}, declarations};
            if (auto error = ParseSelector(one, rule.selector)) {
                // Skips leading whitespace so that the line is that of the selector, not of the
                // comma before it. For a blank selector the search gives npos, which is cut to its
                // length.
                return errorAt(at + start + std::min(one.find_first_not_of(" \t\r\n"), one.size()), *error);
            }
            sheet._rules.push_back(std::move(rule));
            // AddToIndex reads the rule back from _rules, so it has to be pushed first.
            sheet.AddToIndex(static_cast<std::uint32_t>(sheet._rules.size() - 1));
            if (comma == list.npos) {
                break;
            }
            start = comma + 1;
        }
        at = close + 1;
    }
    return sheet;
}

// Files a rule in exactly one bucket, so that a lookup does not return it twice. ParseSelector has
// made sure that there is a last compound.
void StyleSheet::AddToIndex(std::uint32_t rule)
{
    const Selector::Compound& last = _rules[rule].selector.compounds.back();
    if (!last.name.empty()) {
        _byName[last.name].push_back(rule);
    } else if (!last.classes.empty()) {
        // The first class is enough to find the rule; Matches checks the remaining ones.
        _byClass[last.classes.front()].push_back(rule);
    } else if (!last.type.empty()) {
        _byType[last.type].push_back(rule);
    } else {
        _universal.push_back(rule);
    }
}

void StyleSheet::Collect(const std::vector<std::uint32_t>& rules, const Element& element,
                         std::uint32_t sheetOrder, std::vector<MatchedRule>& out) const
{
    for (std::uint32_t index : rules) {
        const Rule& rule = _rules[index];
        if (rule.selector.Matches(element)) {
            // Sheet and rule share one number, so a later sheet beats any rule of an earlier one
            // at equal specificity: sheet 2, rule 5 gives 2097152 + 5 = 2097157. This needs rule
            // indices below 1 << 20 and sheet orders below 4096. The pointer leads into this
            // sheet, which must outlive `out`.
            out.push_back(
                {rule.selector.specificity, (sheetOrder << 20) | index, &_declarations[rule.declarations]});
        }
    }
}

// Appends bucket by bucket, so the results are not in cascade order; specificity and order have to
// rank them afterwards.
void StyleSheet::CollectMatches(const Element& element, std::uint32_t sheetOrder,
                                std::vector<MatchedRule>& out) const
{
    auto lookup = [&](const Index& index, std::string_view key) {
        if (auto it = index.find(key); it != index.end()) {
            Collect(it->second, element, sheetOrder, out);
        }
    };
    if (!element.name().empty()) {
        lookup(_byName, element.name());
    }
    for (const std::string& className : element.classes()) {
        lookup(_byClass, className);
    }
    lookup(_byType, element.typeName());
    Collect(_universal, element, sheetOrder, out);
}

}  // namespace ui
