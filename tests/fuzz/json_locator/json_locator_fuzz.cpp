// JSON files and the locator of their values: any text parses or is one positioned error, and in
// text that parses, every value is located at its first character.
#include "platform/engine/json_file.h"

#include "fuzz/fuzz_support.h"

#include <utility>
#include <vector>

namespace {

using engine::Json;

// Checks a value's type against the character that must open it in JSON. The default case is for
// numbers, which start with a minus or a digit.
bool StartsLike(const Json& value, char first)
{
    switch (value.type()) {
        case Json::value_t::object:
            return first == '{';
        case Json::value_t::array:
            return first == '[';
        case Json::value_t::string:
            return first == '"';
        case Json::value_t::boolean:
            return first == (value.get<bool>() ? 't' : 'f');
        case Json::value_t::null:
            return first == 'n';
        default:
            return first == '-' || (first >= '0' && first <= '9');
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text = fuzz::Text(data, size);
    // This runs before parsing, so the locator also meets broken text and pointers that lead
    // nowhere. An offset equal to the size is allowed here.
    for (const char* pointer : {"", "/0", "/a", "/0/1/2", "/categories/0/pois/0/title"}) {
        fuzz::Expect(engine::OffsetOfPointer(text, Json::json_pointer(pointer)) <= text.size(),
                     "the locator stays inside any text");
    }
    auto file = engine::JsonFile::Parse("fuzz.json", text);
    if (!file) {
        fuzz::Expect(file.error().where.rfind("fuzz.json:", 0) == 0, "a refused file has a position");
        return 0;
    }
    // Each entry pairs a value with its pointer. The values are not copied, so file must stay
    // alive and unchanged during the walk; the explicit stack keeps deep nesting off the call
    // stack.
    std::vector<std::pair<const Json*, Json::json_pointer>> todo;
    todo.emplace_back(&file->json(), Json::json_pointer());
    // The budget limits the work on large inputs: in a list of 10000 numbers, the list itself and
    // 4999 elements are checked, starting from the last.
    for (int budget = 5000; !todo.empty() && budget > 0; --budget) {
        // The pair is copied, since pop_back would leave a reference dangling.
        const auto [value, at] = todo.back();
        todo.pop_back();
        const size_t offset = file->OffsetOf(at);
        // The bound is tested first so that text[offset] is a valid read. In {"a": 1} the value at
        // /a must be located at offset 6, where the 1 stands.
        fuzz::Expect(offset < text.size() && StartsLike(*value, text[offset]),
                     "a value is located at its first character");
        fuzz::Expect(file->Where(at).rfind("fuzz.json:", 0) == 0, "Where names the file");
        if (value->is_object()) {
            for (const auto& [key, member] : value->items()) {
                // The key is appended as a single token, so a key containing "/" does not split
                // into two steps.
                todo.emplace_back(&member, at / key);
            }
        } else if (value->is_array()) {
            for (size_t i = 0; i < value->size(); ++i) {
                todo.emplace_back(&(*value)[i], at / i);
            }
        }
    }
    return 0;
}
