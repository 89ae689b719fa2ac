#include "data/garden_preload.h"

#include "platform/engine/player.h"

#include <system_error>

namespace garden {

GardenPreload::GardenPreload(const std::string& assetsRoot)
{
    const DataManagerSettings defaults;
    Files files;
    files.garden.path = engine::AssetPathUnder(assetsRoot, defaults.gardenDataJson);
    files.signs[0].path = engine::AssetPathUnder(assetsRoot, defaults.qrsignDataJson);
    files.signs[1].path = engine::AssetPathUnder(assetsRoot, defaults.qrsignDataJson2);
    _reading = std::async(std::launch::async, [files = std::move(files)]() mutable {
        // Each stamp is taken before its read: a file changed while it is read is read again later.
        files.garden.stamp = StampOf(files.garden.path);
        Read<GardenData> garden;
        garden.data = ReadGardenFile(files.garden.path, garden.findings);
        files.garden.read = std::move(garden);
        for (File<QRSignData>& file : files.signs) {
            file.stamp = StampOf(file.path);
            Read<QRSignData> signs;
            signs.data = ReadSignFile(file.path, signs.findings);
            file.read = std::move(signs);
        }
        return files;
    });
}

GardenPreload::~GardenPreload()
{
    if (_reading.valid()) {
        _reading.wait();
    }
}

GardenPreload::Stamp GardenPreload::StampOf(const std::string& path)
{
    std::error_code error;
    Stamp stamp;
    stamp.written = std::filesystem::last_write_time(path, error);
    stamp.size = error ? 0 : std::filesystem::file_size(path, error);
    return error ? Stamp{} : stamp;
}

GardenPreload::Files& GardenPreload::files()
{
    if (!_files) {
        _files = _reading.get();
    }
    return *_files;
}

template <class Data>
std::optional<GardenPreload::Read<Data>> GardenPreload::Take(File<Data>& file, const std::string& path)
{
    if (path != file.path) {
        return std::nullopt;
    }
    // Asked for once: a read of a file changed since would never be taken, so it goes too, rather
    // than keeping a garden's records for the rest of the run.
    std::optional<Read<Data>> read = std::exchange(file.read, std::nullopt);
    if (!read || StampOf(path) != file.stamp) {
        return std::nullopt;
    }
    return read;
}

std::optional<GardenPreload::Read<GardenData>> GardenPreload::TakeGarden(const std::string& path)
{
    return Take(files().garden, path);
}

std::optional<GardenPreload::Read<QRSignData>> GardenPreload::TakeSigns(const std::string& path)
{
    for (File<QRSignData>& file : files().signs) {
        if (file.path == path) {
            return Take(file, path);
        }
    }
    return std::nullopt;
}

}  // namespace garden
