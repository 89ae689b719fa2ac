// The preference file: any text is a store (its integers) or one positioned error, and every
// value that is no integer is a positioned warning.
#include "backends/linux/file_preferences.h"

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::QuietLog();
    auto values = backends::linux::ParsePreferences("preferences.json", fuzz::Text(data, size));
    if (!values) {
        fuzz::Expect(values.error().where.rfind("preferences.json:", 0) == 0, "a refused file has a position");
        return 0;
    }
    fuzz::Expect(values->object.is_object(), "a store is one object");
    size_t others = 0;
    for (const auto& [key, value] : values->object.items()) {
        others += value.is_number_integer() ? 0 : 1;
    }
    fuzz::Expect(others == 0 || !values->warnings.empty(), "values that are no integers are warned about");
    for (const auto& warning : values->warnings) {
        fuzz::Expect(warning.rfind("preferences.json:", 0) == 0, "a warning has a position");
    }
    return 0;
}
