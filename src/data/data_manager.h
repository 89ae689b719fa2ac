#pragma once

#include "data/garden_records.h"
#include "data/record_map.h"
#include "platform/engine/component.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/settings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace garden {

// The garden files, as resource paths under the player's assets root.
struct DataManagerSettings
{
    std::string gardenDataJson = "garden/garden.json";
    std::string qrsignDataJson = "garden/qrsigns.json";
    std::string qrsignDataJson2 = "garden/qrsigns_new25.json";
};
GARDEN_SETTINGS(DataManagerSettings, gardenDataJson, qrsignDataJson, qrsignDataJson2)

using GardenPOIMap = RecordMap<GardenPOI>;
using QRSignMap = RecordMap<QRSign>;

// The map screen's garden data: reads the garden file and the two QR sign files when it is
// created (taken from the player's GardenPreload, see garden_preload.h, when it read the same
// files), and answers lookups by POI title, beacon identity, category name and QR text.
// A problem in a file is an error line naming its place; what was valid is kept.
//
// Records returned by the lookups are owned by this component: they stay valid while it lives and
// its files are not read again. Main thread only.
class DataManager : public engine::Component, public DataManagerSettings
{
public:
    using Settings = DataManagerSettings;

    // The live DataManager, or null. Set by the first one created; a later one destroys itself.
    static DataManager* Instance() { return _instance; }

    // Parsed files; read-only for everybody else.
    GardenData gardenData;
    QRSignData qrsignData;
    QRSignData qrsignDataQuilloGardenNew25;

    void Awake() override;
    void OnDestroy() override;

    // Reads the garden file, then both sign files.
    void Init();
    // Each read replaces its data and forgets the indexes built on the old data.
    void readPOIDataFromFile();
    void readSignDataFromFile();

    // POIs by title, every category in file order; built on first use, then the same map.
    const GardenPOIMap& GardenPOIs() const;
    // Signs by QR text, the first file's before the second's; built on first use. A repeated text
    // keeps its first sign and is an error line.
    const QRSignMap& QRSigns() const;

    // The first POI in GardenPOIs order with the beacon's UUID (exact), major and minor; or null.
    const GardenPOI* FindGardenPOIWithBeacon(const BeaconItem& beacon) const;
    // The configured beacon of that POI, with its thresholds; or null.
    const BeaconItem* FindBeacon(std::string_view UUID, std::int32_t major, std::int32_t minor) const;
    // The category holding the first POI titled `poiname`, or null; writes a developer trace.
    const GardenCategory* FindPOICategoryOfPOIname(const std::string& poiname) const;
    // The first category named `name`, or null.
    const GardenCategory* FindPOICategorye(const std::string& name) const;

private:
    // The data the category lookups walk: Instance's, or this one's when there is none.
    const GardenData& LiveGardenData() const;
    const GardenPOI* FindPOIWithBeacon(const BeaconIdentity& identity) const;

    // Beacon identity -> first POI holding it, in GardenPOIs order.
    using BeaconIndex = RecordMap<GardenPOI, BeaconIdentity, BeaconIdentityHash>;

    static inline DataManager* _instance = nullptr;

    mutable std::unique_ptr<GardenPOIMap> _gardenPOIs;
    mutable std::unique_ptr<QRSignMap> _qrSigns;
    mutable std::unique_ptr<BeaconIndex> _beaconIndex;  // built by the first beacon lookup
};

// Registers the data subsystem's components with a player's registry: "DataManager".
void RegisterDataComponents(engine::ComponentRegistry& registry);

}  // namespace garden
