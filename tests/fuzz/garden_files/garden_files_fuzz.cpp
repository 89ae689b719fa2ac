// Garden and sign files: any text gives records and positioned findings, never a crash.
#include "data/garden_reader.h"

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto file = engine::JsonFile::Parse("fuzz.json", fuzz::Text(data, size));
    if (!file) {
        return 0;
    }
    garden::DataFindings findings;
    garden::ReadGardenData(file.value(), findings,
                           [](const std::string& resource) { return resource.size() % 2 == 0; });
    garden::SeenQRCodes seen;
    garden::ReadSignData(file.value(), findings, &seen);
    for (const garden::DataFinding& finding : findings) {
        fuzz::Expect(finding.error.where.rfind("fuzz.json:", 0) == 0, "every finding has a position");
    }
    return 0;
}
