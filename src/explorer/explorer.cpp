#include "explorer/explorer.h"

#include "data/data_manager.h"
#include "map/map_director.h"
#include "map/ui_templates.h"
#include "media/media_viewer.h"
#include "platform/devices/audio_source.h"
#include "platform/devices/preference_store.h"
#include "platform/devices/vibration.h"
#include "platform/engine/log.h"
#include "platform/engine/player.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_document.h"
#include "sensing/beacon_scanner.h"
#include "shell/preference_keys.h"

namespace garden {
namespace {

constexpr const char* kMe = "Explorer";

// The card's own elements; its root fills "ModalContainer".
constexpr const char* kPoiTitle = "PoiTitle";
constexpr const char* kPreviewImage = "PreviewImage";
constexpr const char* kInfoButton = "InfoButton";
constexpr const char* kCloseButton = "CloseButton";

bool StoredSwitch(const devices::PreferenceStore* store, const char* key, int absent)
{
    return (store ? store->GetInt(key, absent) : absent) != 0;
}

}  // namespace

void Explorer::Start()
{
    FindElements();
    // The QR code and location half subscribes here.
    beaconsHistory.Clear();
    Subscribe();
    LoadSettings();
    ResumeBeaconScanner();
}

void Explorer::OnDestroy()
{
    if (MediaViewer* viewer = MediaViewer::Instance()) {
        viewer->DidShow.RemoveAll(this);
        viewer->DidHide.RemoveAll(this);
    }
    if (auto* scanner = GetComponent<BeaconScanner>()) {
        scanner->BeaconsDetected.RemoveAll(this);
    }
}

// Once, before the pins exist: a pin is named by its point's title, which may be any of these.
void Explorer::FindElements()
{
    _root = ui::ScreenRoot(*this, kMe);
    if (!_root) {
        return;
    }
    if (ui::Element* viewport = ui::FindOnScreen(*_root, "MapScrollView", kMe)) {
        _mymap = ui::FindOnScreen(*viewport, "QuilloGardenMap", kMe);
        _gpsMarker = _mymap ? ui::FindOnScreen(*_mymap, "GpsMarker", kMe) : nullptr;
    }
    _qrCamera = ui::FindOnScreen(*_root, "QRCamera", kMe);
    _qrplaceholder = _qrCamera ? ui::FindOnScreen(*_qrCamera, "qrplaceholder", kMe) : nullptr;
    if (ui::Element* bar = ui::FindOnScreen(*_root, "TopBar", kMe)) {
        _backButton = ui::FindOnScreen<ui::Button>(*bar, "BackButton", kMe);
        _backLabel = ui::FindOnScreen<ui::TextElement>(*bar, "BackLabel", kMe);
        _scanButton = ui::FindOnScreen<ui::Button>(*bar, "ScanButton", kMe);
    }
    _modalContainer = ui::FindOnScreen(*_root, "ModalContainer", kMe);
    _cardTemplate =
        ReadTemplate(player(), beaconInfoAsset, {kPoiTitle, kPreviewImage, kInfoButton, kCloseButton}, kMe);
}

void Explorer::Subscribe()
{
    if (auto* scanner = GetComponent<BeaconScanner>()) {
        scanner->BeaconsDetected.Add(this, &Explorer::BeaconScanner_BeaconsDetected);
    } else {
        engine::Log::Error("Explorer: no BeaconScanner on its object");
    }
    if (MediaViewer* viewer = MediaViewer::Instance()) {
        viewer->DidHide.Add(this, &Explorer::ResumeBeaconScanner);
        viewer->DidShow.Add(this, &Explorer::PauseBeaconScanner);
    } else {
        engine::Log::Error("Explorer: no MediaViewer on the screen");
    }
}

void Explorer::LoadSettings()
{
    const auto* store = player().Find<devices::PreferenceStore>();
    if (!store) {
        engine::Log::Warning("Explorer: no preference store; the switches keep their defaults");
    }
    Prefs_Beacons = StoredSwitch(store, kBeaconsPreference, 1);
    Prefs_Vibration = StoredSwitch(store, kVibrationPreference, 0);
    Prefs_SoundEffects = StoredSwitch(store, kSoundEffectsPreference, 0);
}

void Explorer::ResumeBeaconScanner()
{
    if (!Prefs_Beacons) {
        return;
    }
    if (co != 0) {
        StopTask(co);
        co = 0;
    }
    co = StartTask(_ResumeBeaconScannerAfterDelay(ResumeBeaconScannerDelay));
}

engine::Task Explorer::_ResumeBeaconScannerAfterDelay(float seconds)
{
    co_await engine::Wait::Seconds(seconds);
    co = 0;
    _shouldReceiveBeaconScannerEvents = true;
}

void Explorer::PauseBeaconScanner()
{
    if (co != 0) {
        StopTask(co);
        co = 0;
    }
    _shouldReceiveBeaconScannerEvents = false;
}

void Explorer::BeaconScanner_BeaconsDetected(const BeaconItemMap& beacons)
{
    if (!_shouldReceiveBeaconScannerEvents) {
        return;
    }
    engine::Log::Info("BeaconScanner_BeaconsDetected, received: {}", beacons.size());
    const DataManager* data = DataManager::Instance();
    for (const auto& [key, reading] : beacons) {
        engine::Log::Info("{} {}", key, reading.ToString());
        if (beaconsHistory.Contains(key)) {
            continue;
        }
        const BeaconItem* configured =
            data ? data->FindBeacon(reading.UUID, reading.Major, reading.Minor) : nullptr;
        if (!configured || !(reading.Distance <= configured->DistanceThreshold)) {
            continue;
        }
        beaconsHistory.Store(key, reading);
        engine::Log::Info("beacon became history!");
        if (const GardenPOI* poi = data->FindGardenPOIWithBeacon(reading)) {
            ShowCard(*poi);
        }
        return;  // at most one card per event
    }
}

void Explorer::ShowCard(const GardenPOI& poi)
{
    if (!_cardTemplate || !_modalContainer) {
        return;  // the error was logged at start
    }
    std::unique_ptr<ui::Element> made = _cardTemplate->Instantiate();
    const ui::ElementRef card(made.get());
    const std::string title = poi.title;

    auto* poiTitle = made->Q<ui::Button>(kPoiTitle);
    if (poiTitle) {
        poiTitle->SetText(title);
        poiTitle->clicked.Add([this, card, title] { LeadToPoi(card, title); }, this);
    }
    ui::Element* preview = made->Q(kPreviewImage);
    if (!poi.photos.empty()) {
        engine::Log::Info("fn: {}", poi.photos.front());
        preview->style().SetBackgroundImage(ui::Picture(PhotoResource(poi.photos.front())));
    } else {
        // A point without photos shows its card without a picture.
        preview->AddClass("beacon-card__preview--none");
    }
    made->style().SetWidth(ui::Length::Percent(100));
    made->style().SetHeight(ui::Length::Percent(100));
    if (auto* info = made->Q<ui::Button>(kInfoButton)) {
        info->clicked.Add([this, card, title] { LeadToPoi(card, title); }, this);
    }
    if (auto* close = made->Q<ui::Button>(kCloseButton)) {
        close->clicked.Add([this, card] { CloseCard(card); }, this);
    }
    _modalContainer->Add(std::move(made));

    if (Prefs_Vibration) {
        if (auto* vibration = player().Find<devices::Vibration>()) {
            vibration->Vibrate();
        }
    }
    if (Prefs_SoundEffects) {
        PlaySound();
    }
    PauseBeaconScanner();
}

void Explorer::PlaySound()
{
    if (auto* source = GetComponent<devices::AudioSource>()) {
        source->Play();
    } else {
        engine::Log::Warning("Explorer: no AudioSource on its object");
    }
}

void Explorer::LeadToPoi(const ui::ElementRef& card, const std::string& title)
{
    if (ui::Element* shown = card.get()) {
        shown->RemoveFromParent();
    }
    if (MapDirector* director = MapDirector::Instance()) {
        director->ClickOnMarker(title);
    }
    ResumeBeaconScanner();
}

void Explorer::CloseCard(const ui::ElementRef& card)
{
    if (ui::Element* shown = card.get()) {
        shown->RemoveFromParent();
    }
    ResumeBeaconScanner();
}

}  // namespace garden
