// Advertisement logs: any text is a log or one error at its line, and a log written back in the
// same format reads as the same advertisements.
#include "backends/sim/advertisement_log.h"
#include "fuzz/fuzz_support.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::QuietLog();
    auto log = backends::sim::ParseAdvertisementLog(fuzz::Text(data, size), "fuzz.log");
    if (!log) {
        fuzz::Expect(log.error().where.rfind("fuzz.log:", 0) == 0, "a bad line names its number");
        return 0;
    }
    std::string written;
    double last = 0;
    for (const auto& entry : log.value()) {
        fuzz::Expect(std::isfinite(entry.seconds) && entry.seconds >= last,
                     "times are finite and never go back");
        last = entry.seconds;
        written += backends::sim::AdvertisementLogLine(entry.seconds, entry.advertisement);
    }
    auto again = backends::sim::ParseAdvertisementLog(written, "again.log");
    fuzz::Expect(again.ok() && again->size() == log->size(), "what is written reads back");
    for (size_t i = 0; again.ok() && i < again->size(); ++i) {
        const auto& a = (*again)[i].advertisement;
        const auto& b = (*log)[i].advertisement;
        fuzz::Expect(a.uuid == b.uuid && a.major == b.major && a.minor == b.minor && a.rssi == b.rssi &&
                         a.power == b.power,
                     "the same advertisement");
    }
    return 0;
}
