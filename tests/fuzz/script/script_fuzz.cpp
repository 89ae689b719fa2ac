// Scripts: any text is a script or one error naming its line; every number that reaches a
// command is finite.
#include "garden-guide/script.h"

#include "fuzz/fuzz_support.h"

#include <cmath>
#include <initializer_list>
#include <variant>

namespace {

// NaN and both infinities fail; a single one among the numbers is enough.
bool Finite(std::initializer_list<double> numbers)
{
    for (double number : numbers) {
        if (!std::isfinite(number)) {
            return false;
        }
    }
    return true;
}

// The visitor for a script line's command, with one overload for each command whose numbers are
// checked.
struct NumbersAreFinite
{
    bool operator()(const garden::script::Wait& c) const { return Finite({c.seconds}); }
    bool operator()(const garden::script::Await& c) const { return Finite({c.seconds}); }
    bool operator()(const garden::script::Until& c) const { return Finite({c.seconds}); }
    bool operator()(const garden::script::TapPoint& c) const { return Finite({c.x, c.y}); }
    bool operator()(const garden::script::Drag& c) const
    {
        return Finite({c.x1, c.y1, c.x2, c.y2, c.seconds});
    }
    bool operator()(const garden::script::Pinch& c) const
    {
        return Finite({c.x, c.y, c.from, c.to, c.seconds});
    }
    // Takes every command without an overload of its own; an exact non-template match wins over
    // it. A new command with numbers would compile and pass unchecked here until it gets an
    // overload above.
    bool operator()(const auto&) const { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto script = garden::ParseScript(fuzz::Text(data, size), "fuzz.txt");
    if (!script) {
        fuzz::Expect(script.error().where.rfind("fuzz.txt:", 0) == 0, "a bad line names its number");
        return 0;
    }
    for (const garden::ScriptLine& line : script->lines) {
        // std::visit picks the overload by the type the command holds, so a Drag has its four
        // coordinates and its seconds checked.
        fuzz::Expect(std::visit(NumbersAreFinite{}, line.command), "every number of a command is finite");
    }
    return 0;
}
