// Walk files: any text is a plan or one error at its place, and a plan walks without a hang,
// every advertisement with an RSSI a radio could report.
#include "backends/sim/garden_walk.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::QuietLog();
    auto file = engine::JsonFile::Parse("fuzz.json", fuzz::Text(data, size));
    if (!file) {
        return 0;
    }
    auto plan = backends::sim::ReadWalkPlan(file.value());
    if (!plan) {
        fuzz::Expect(plan.error().where.rfind("fuzz.json:", 0) == 0, "a bad plan names its place");
        return 0;
    }
    const devices::BeaconUuid uuid{0xe2, 0xc5};
    backends::sim::GardenWalk walk(std::move(plan.value()), {{uuid, 1, 1, 0.5, 0.5}, {uuid, 1, 2, 0, 1}});
    for (double t : {0.0, 0.5, 3.0}) {
        walk.AdvanceTo(t, [](const devices::BeaconAdvertisement& a) {
            fuzz::Expect(a.rssi >= -127 && a.rssi <= -1, "an RSSI from -127 to -1");
        });
    }
    const auto end = walk.WalkerAt(walk.duration() + 1);
    fuzz::Expect(std::isfinite(end.x) && std::isfinite(end.y), "the walker stays on the map");
    return 0;
}
