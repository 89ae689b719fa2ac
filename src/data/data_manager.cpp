/*
 * Loads the garden's POIs and QR signs once for the live component and answers lookups on them.
 * Awake claims the single instance and then calls Init, which runs the two reads; each takes its
 * records from the run's preload when it can and from disk otherwise. The maps by title, QR text
 * and beacon are built lazily inside const lookups and dropped whenever their source data is read
 * again. Category lookups use no map: they walk the live instance's records in file order.
 */
#include "data/data_manager.h"

#include "data/garden_preload.h"
#include "data/garden_reader.h"
#include "platform/engine/log.h"
#include "platform/engine/player.h"

namespace garden {
namespace {

void LogFindings(const DataFindings& findings)
{
    for (const auto& finding : findings) {
        engine::Log::Write(finding.level, finding.error.ToString());
    }
}

// The file's records, from the run's preload when it read this very file, else read now.
template <class Data, class Take, class ReadNow>
Data ReadFile(engine::Player& player, const std::string& setting, Take take, ReadNow readNow)
{
    // The preload matches on the resolved path, so the setting has to be resolved before asking
    // it.
    const std::string path = player.AssetPath(setting);
    GardenPreload* preload = player.Find<GardenPreload>();
    if (auto preloaded = preload ? (preload->*take)(path) : std::nullopt) {
        LogFindings(preloaded->findings);
        return std::move(preloaded->data);
    }
    DataFindings findings;
    Data data = readNow(path, findings);
    LogFindings(findings);
    return data;
}

}  // namespace

void DataManager::Awake()
{
    // A later instance leaves before Init, so it reads no file and uses up none of the preload's
    // one-time reads.
    if (!engine::ClaimSingleton(_instance, this)) {
        Destroy();
        return;
    }
    Init();
}

void DataManager::OnDestroy()
{
    engine::ReleaseSingleton(_instance, this);
}

void DataManager::Init()
{
    readPOIDataFromFile();
    readSignDataFromFile();
}

void DataManager::readPOIDataFromFile()
{
    // The beacon index is filled by way of the title map, so both go together; either one left
    // behind would still answer from the replaced records.
    _gardenPOIs.reset();
    _beaconIndex.reset();
    gardenData = ReadFile<GardenData>(
        player(), gardenDataJson, &GardenPreload::TakeGarden,
        [](const std::string& path, DataFindings& findings) { return ReadGardenFile(path, findings); });
}

void DataManager::readSignDataFromFile()
{
    _qrSigns.reset();
    const auto read = [](const std::string& path, DataFindings& findings) {
        return ReadSignFile(path, findings);
    };
    qrsignData = ReadFile<QRSignData>(player(), qrsignDataJson, &GardenPreload::TakeSigns, read);
    // One take function serves both files because the preload picks by path. If both settings
    // named the same file, the second take would find it already handed out and read it from disk.
    qrsignDataQuilloGardenNew25 =
        ReadFile<QRSignData>(player(), qrsignDataJson2, &GardenPreload::TakeSigns, read);
}

const GardenPOIMap& DataManager::GardenPOIs() const
{
    if (!_gardenPOIs) {
        // Counted first to size the map: categories of 3 and 5 POIs give 8.
        std::size_t pois = 0;
        for (const auto& category : gardenData.categories) {
            pois += category.pois.size();
        }
        _gardenPOIs = std::make_unique<GardenPOIMap>(pois);
        for (const auto& category : gardenData.categories) {
            for (const auto& poi : category.pois) {
                // The result can be ignored, since the reader has already left out, with an error,
                // a POI whose title was taken.
                _gardenPOIs->TryAdd(poi.title, poi);
            }
        }
    }
    return *_gardenPOIs;
}

const QRSignMap& DataManager::QRSigns() const
{
    if (!_qrSigns) {
        _qrSigns =
            std::make_unique<QRSignMap>(qrsignData.signs.size() + qrsignDataQuilloGardenNew25.signs.size());
        for (const auto* file : {&qrsignData, &qrsignDataQuilloGardenNew25}) {
            for (const auto& sign : file->signs) {
                if (!_qrSigns->TryAdd(sign.qrcode, sign)) {
                    // Logged while the map is built, so a repeat is reported once per build and
                    // not on each lookup.
                    engine::Log::Error("QR duplicate: " + sign.qrcode + ". Please remove..");
                }
            }
        }
    }
    return *_qrSigns;
}

const GardenPOI* DataManager::FindPOIWithBeacon(const BeaconIdentity& identity) const
{
    if (!_beaconIndex) {
        _beaconIndex = std::make_unique<BeaconIndex>(GardenPOIs().size());
        for (const auto& entry : GardenPOIs()) {
            if (entry.record->beacon) {
                // The first POI holding a beacon keeps it.
                _beaconIndex->TryAdd(BeaconIdentity(*entry.record->beacon), *entry.record);
            }
        }
    }
    return _beaconIndex->Find(identity);
}

const GardenPOI* DataManager::FindGardenPOIWithBeacon(const BeaconItem& beacon) const
{
    return FindPOIWithBeacon(BeaconIdentity(beacon));
}

const BeaconItem* DataManager::FindBeacon(std::string_view UUID, std::int32_t major, std::int32_t minor) const
{
    const GardenPOI* poi = FindPOIWithBeacon(BeaconIdentity(UUID, major, minor));
    // Only POIs with a beacon enter the index, so the optional holds a value here.
    return poi ? &*poi->beacon : nullptr;
}

const GardenData& DataManager::LiveGardenData() const
{
    return _instance ? _instance->gardenData : gardenData;
}

const GardenCategory* DataManager::FindPOICategoryOfPOIname(const std::string& poiname) const
{
    // Writes a line per category and POI passed: a match on the first category's third POI logs
    // six lines in all.
    engine::Log::Info("seacrhing for poiname: " + poiname);
    for (const auto& category : LiveGardenData().categories) {
        engine::Log::Info("lets explore pois of category: " + category.name);
        for (const auto& poi : category.pois) {
            engine::Log::Info("poi.title: " + poi.title);
            if (poi.title == poiname) {
                engine::Log::Info("bingo!!!");
                return &category;
            }
        }
    }
    engine::Log::Info("oh no!!!!");
    return nullptr;
}

const GardenCategory* DataManager::FindPOICategorye(const std::string& name) const
{
    for (const auto& category : LiveGardenData().categories) {
        if (category.name == name) {
            engine::Log::Info("bingo!!!");
            return &category;
        }
    }
    return nullptr;
}

void RegisterDataComponents(engine::ComponentRegistry& registry)
{
    registry.Register<DataManager>("DataManager");
}

}  // namespace garden
