// Garden and sign files: any text gives records and positioned findings, never a crash; the files'
// reader, which reads straight from the text, gives what mapping JsonFile's tree gives.
#include "data/garden_reader.h"

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text = fuzz::Text(data, size);
    // The answer depends only on the length of the name, so no disk is touched and both ways of
    // reading get the same reply: "a.png" is missing, "ab.png" exists.
    const garden::ImageExists imageExists = [](const std::string& resource) {
        return resource.size() % 2 == 0;
    };
    garden::DataFindings direct;
    const garden::GardenData garden = garden::ReadGardenText("fuzz.json", text, direct, imageExists);
    garden::SeenQRCodes directSeen;
    // Garden and sign findings gather in one list, in this order. The mapping below must keep the
    // order, since the lists are compared whole.
    const garden::QRSignData signs = garden::ReadSignText("fuzz.json", text, direct, &directSeen);

    auto file = engine::JsonFile::Parse("fuzz.json", text);
    if (!file) {
        const garden::DataFinding refused{engine::LogLevel::Error, file.error()};
        // The error is expected twice because the garden reader and the sign reader each report it
        // once.
        fuzz::Expect(direct == garden::DataFindings{refused, refused} && garden.categories.empty() &&
                         signs.signs.empty(),
                     "a text JsonFile refuses is the same one error for the direct reader");
        return 0;
    }
    garden::DataFindings findings;
    const bool same = garden::ReadGardenData(file.value(), findings, imageExists) == garden;
    // A fresh set, so that codes recorded by the direct reading cannot influence this one.
    garden::SeenQRCodes seen;
    fuzz::Expect(same && garden::ReadSignData(file.value(), findings, &seen) == signs,
                 "the direct reader makes the records mapped from the tree");
    fuzz::Expect(findings == direct, "the direct reader reports what mapping the tree reports");
    for (const garden::DataFinding& finding : findings) {
        fuzz::Expect(finding.error.where.rfind("fuzz.json:", 0) == 0, "every finding has a position");
    }
    return 0;
}
