// The configuration file: any text is a configuration or one positioned error, never a crash.
#include "garden-guide/app_config.h"

#include "fuzz/fuzz_support.h"

#include <unistd.h>
#include <filesystem>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Read from a file, as the app reads --config; removed at exit.
    static const struct Scratch
    {
        std::string path = (std::filesystem::temp_directory_path() /
                            ("garden_fuzz_config_" + std::to_string(getpid()) + ".json"))
                               .string();
        ~Scratch()
        {
            std::error_code error;
            std::filesystem::remove(path, error);
        }
    } scratch;
    const std::string& path = scratch.path;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << fuzz::Text(data, size);
    auto config = garden::AppConfig::Read(path, "assets");
    if (!config) {
        fuzz::Expect(config.error().where.rfind(path + ":", 0) == 0, "a bad file or setting has a position");
    }
    return 0;
}
