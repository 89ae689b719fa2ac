#pragma once

#include "data/data_manager.h"
#include "data/garden_reader.h"

#include <filesystem>
#include <future>
#include <optional>
#include <string>

namespace garden {

// The garden file and both sign files read on a worker thread from the start of the run, while the
// window opens, so that the map's DataManager finds them read. Reads the files DataManager's default
// settings name under an assets root. Made and used on the main thread; the destructor waits for
// the read.
class GardenPreload
{
public:
    // One file's records and findings (logged by whoever takes them), as read.
    template <class Data>
    struct Read
    {
        Data data;
        DataFindings findings;
    };

    // Starts reading at once.
    explicit GardenPreload(const std::string& assetsRoot);
    ~GardenPreload();
    GardenPreload(const GardenPreload&) = delete;
    GardenPreload& operator=(const GardenPreload&) = delete;

    // The read of the file at `path` (as the player resolves it), waiting for it: once, and only
    // while the file is as it was read. Nothing for another file, or one taken or changed since;
    // either way the preload lets go of that file's records.
    std::optional<Read<GardenData>> TakeGarden(const std::string& path);
    std::optional<Read<QRSignData>> TakeSigns(const std::string& path);

private:
    // What a file was when it was read: a later change makes the read stale.
    struct Stamp
    {
        std::filesystem::file_time_type written{};
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp StampOf(const std::string& path);

    template <class Data>
    struct File
    {
        std::string path;
        Stamp stamp;
        std::optional<Read<Data>> read;
    };
    struct Files
    {
        File<GardenData> garden;
        File<QRSignData> signs[2];
    };
    template <class Data>
    static std::optional<Read<Data>> Take(File<Data>& file, const std::string& path);
    Files& files();

    std::future<Files> _reading;
    std::optional<Files> _files;  // once the read is waited for
};

}  // namespace garden
