/*
 * Links what the devices sense to what the screen shows: a beacon in range opens a card for its
 * point, a scanned sign opens its page in the browser, and a location fix moves a marker on the
 * map. Beacon readings count only while _shouldReceiveBeaconScannerEvents is set. Cards, the scan
 * instructions, the QR camera and the media viewer clear it through PauseBeaconScanner, and
 * leaving them for the map goes through ResumeBeaconScanner, which sets it again after a delay.
 * Start looks up the screen elements first, because the later steps work on the pointers kept from
 * that lookup.
 */
#include "explorer/explorer.h"

#include "account/quillo_config.h"

#include "data/data_manager.h"
#include "map/map_director.h"
#include "media/media_viewer.h"
#include "platform/devices/audio_source.h"
#include "platform/devices/in_app_browser.h"
#include "platform/devices/location.h"
#include "platform/devices/preference_store.h"
#include "platform/devices/vibration.h"
#include "platform/engine/log.h"
#include "platform/engine/player.h"
#include "platform/ui/button.h"
#include "platform/ui/panel.h"
#include "platform/ui/ui_document.h"
#include "sensing/beacon_scanner.h"
#include "sensing/gps.h"
#include "sensing/qr_code_scanner.h"
#include "shell/button_navigator.h"
#include "shell/preference_keys.h"

namespace garden {
namespace {

constexpr const char* kMe = "Explorer";

// The card's own elements; its root fills "ModalContainer".
constexpr const char* kPoiTitle = "PoiTitle";
constexpr const char* kPreviewImage = "PreviewImage";
constexpr const char* kInfoButton = "InfoButton";
constexpr const char* kCloseButton = "CloseButton";
constexpr const char* kConfirmButton = "ConfirmButton";

// How a sign's page is shown.
devices::BrowserOptions SignPageOptions()
{
    devices::BrowserOptions options;
    options.backButtonText = "< BACK TO MAP";
    options.textColor = "#222222";
    options.backButtonMargin = "10";
    options.portraitLock = true;
    options.hideHistoryButtons = true;
    return options;
}

// Reads a switch stored as an integer: 0 is off and any other value is on. `absent` decides both
// when the key is missing and when there is no store at all.
bool StoredSwitch(const devices::PreferenceStore* store, const char* key, int absent)
{
    return (store ? store->GetInt(key, absent) : absent) != 0;
}

}  // namespace

void Explorer::Start()
{
    // Has to come first: _scanButton, used just below, is set in here.
    FindElements();
    GPS::LocationChanged.Add(this, &Explorer::Gps_LocationChanged);
    if (auto* scan = _scanButton) {
        scan->clicked.Add([this] { ScanButton_clicked(); }, this);
    }
    if (auto* qr = GetComponent<QRCodeScanner>()) {
        qr->QRDetected.Add(this, &Explorer::QRDetected);
    } else {
        engine::Log::Error("Explorer: no QRCodeScanner on its object");
    }
    beaconsHistory.Clear();
    Subscribe();
    // Must precede the resume, which does nothing while Prefs_Beacons is off.
    LoadSettings();
    ResumeBeaconScanner();
}

void Explorer::OnDestroy()
{
    // The event is reached through the class and not through an object of this screen, so a
    // handler left in it could be called after this object is gone.
    GPS::LocationChanged.RemoveAll(this);
    if (auto* qr = GetComponent<QRCodeScanner>()) {
        qr->QRDetected.RemoveAll(this);
    }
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
    // The lookups are nested, so a missing outer element also leaves out what lies in it: without
    // MapScrollView neither the map nor the marker is looked for.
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
    if (_qrCamera) {
        // Counts only while the panel shows: the back button's target then.
        SetBackAction(*_qrCamera, [this] { HideQRCamera(); });
    }
    // The names are the ones ShowCard asks the card for; a lookup added there belongs in this list
    // too.
    _cardTemplate = ui::ReadTemplate(player(), beaconInfoAsset,
                                     {kPoiTitle, kPreviewImage, kInfoButton, kCloseButton}, kMe);
    _instructionsTemplate = ui::ReadTemplate(player(), qrInstructionsAsset, {kConfirmButton}, kMe);
}

void Explorer::Subscribe()
{
    if (auto* scanner = GetComponent<BeaconScanner>()) {
        scanner->BeaconsDetected.Add(this, &Explorer::BeaconScanner_BeaconsDetected);
    } else {
        engine::Log::Error("Explorer: no BeaconScanner on its object");
    }
    // The viewer covers the map while it shows, so its two events drive the same pause and resume
    // as the cards do.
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
    // The last argument is the value for a user who never set the switch: beacons on, vibration
    // and sound off.
    Prefs_Beacons = StoredSwitch(store, kBeaconsPreference, 1);
    Prefs_Vibration = StoredSwitch(store, kVibrationPreference, 0);
    Prefs_SoundEffects = StoredSwitch(store, kSoundEffectsPreference, 0);
}

// Lets beacon readings through again, but only after ResumeBeaconScannerDelay, so that a card does
// not follow at once on the one just closed. A call during the wait starts the wait anew: with a
// delay of 2 s, calls at 0 s and 1 s open the gate at 3 s. With beacons switched off the gate is
// left as it is.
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
    // The task is about to end, so its handle is cleared; a later pause or resume then does not
    // try to stop a finished task.
    co = 0;
    _shouldReceiveBeaconScannerEvents = true;
}

void Explorer::PauseBeaconScanner()
{
    // A pending resume has to be stopped too, or it would open the gate again behind whatever
    // asked for the pause.
    if (co != 0) {
        StopTask(co);
        co = 0;
    }
    _shouldReceiveBeaconScannerEvents = false;
}

// Picks the first reading that is not in the history, belongs to a configured beacon and lies
// within that beacon's threshold, then shows its point. Readings passed over for distance are not
// stored, so they can still succeed when the visitor comes closer.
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
        // Written as a negated <= so that a NaN distance is refused as well. With a threshold of
        // 1.5 m, a reading at 1.5 passes and one at 1.6 does not.
        if (!configured || !(reading.Distance <= configured->DistanceThreshold)) {
            continue;
        }
        // Stored before the point is looked up, so this key is skipped from now on even if no card
        // comes of it. The history is emptied in Start.
        beaconsHistory.Store(key, reading);
        engine::Log::Info("beacon became history!");
        // `data` needs no test here: `configured` can only be non-null if it was there.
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
    // Taken before `made` is moved into the container. The handlers hold this reference and not
    // the pointer, and test it before they remove the card.
    const ui::ElementRef card(made.get());
    // A copy, so the handlers below do not depend on `poi` still being there when a button is
    // clicked.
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
    // Add takes over the card and gives back the element in its place, which the back action is
    // tied to; `made` is empty afterwards. Back does the same as the close button.
    SetBackAction(*_modalContainer->Add(std::move(made)), [this, card] { CloseCard(card); });

    if (Prefs_Vibration) {
        Vibrate();
    }
    if (Prefs_SoundEffects) {
        PlaySound();
    }
    // Keeps further cards from piling up on this one; LeadToPoi and CloseCard undo it.
    PauseBeaconScanner();
}

void Explorer::Vibrate()
{
    if (auto* vibration = player().Find<devices::Vibration>()) {
        vibration->Vibrate();
    }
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

// Maps `value` linearly from one range to another. Nothing is clamped, so a value outside the
// first range lands outside the second. A range may run downwards: Remap(51.5, 52, 51, 0, 1) is
// -0.5 / -1 = 0.5. `from1` and `to1` must differ, as their difference is the divisor.
float Remap(float value, float from1, float to1, float from2, float to2)
{
    return from2 + (value - from1) / (to1 - from1) * (to2 - from2);
}

void Explorer::ScanButton_clicked()
{
    PauseBeaconScanner();
    engine::Log::Info("ScanButton_clicked");
    auto* store = player().Find<devices::PreferenceStore>();
    if (store && store->GetInt(kDidShowQRCameraInstructionsPreference, 0) != 0) {
        ShowQRCamera();
        return;
    }
    // The flag is set before the instructions appear, so they count as shown even if the user
    // leaves them with Back. Without a store nothing is remembered, and they come up on every tap.
    if (store) {
        store->SetInt(kDidShowQRCameraInstructionsPreference, 1);
        if (!store->Flush()) {
            engine::Log::Warning("Explorer: the QR instructions flag could not be saved");
        }
    }
    ShowQRCameraInstructions();
}

void Explorer::ShowQRCameraInstructions()
{
    PauseBeaconScanner();
    if (!_instructionsTemplate || !_modalContainer) {
        ShowQRCamera();  // the error was logged at start; the camera still works
        return;
    }
    std::unique_ptr<ui::Element> made = _instructionsTemplate->Instantiate();
    const ui::ElementRef instructions(made.get());
    made->style().SetWidth(ui::Length::Percent(100));
    made->style().SetHeight(ui::Length::Percent(100));
    made->Q<ui::Button>(kConfirmButton)
        ->clicked.Add(
            [this, instructions] {
                if (ui::Element* shown = instructions.get()) {
                    shown->RemoveFromParent();
                }
                // The scanner stays paused on this path, since the camera takes the place of the
                // instructions.
                ShowQRCamera();
            },
            this);
    // Back leaves the scan: the instructions close and the map is as before the tap.
    SetBackAction(*_modalContainer->Add(std::move(made)), [this, instructions] {
        if (ui::Element* up = instructions.get()) {
            up->RemoveFromParent();
        }
        ResumeBeaconScanner();
    });
}

// The back gesture (Escape) on `element` while it shows: `action`, as long as the explorer lives.
void Explorer::SetBackAction(ui::Element& element, std::function<void()> action)
{
    if (auto* panel = player().Find<ui::Panel>()) {
        panel->SetBackAction(element, [action = std::move(action), life = lifetime().Watch()] {
            // The action uses the explorer through its captured `this`, so the watch has to be
            // tested before the call.
            if (life.expired()) {
                return false;
            }
            action();
            return true;
        });
    }
}

void Explorer::ShowQRCamera()
{
    PauseBeaconScanner();
    SetQRCameraShown(true);
}

void Explorer::HideQRCamera()
{
    // Only starts the delay; the panel is hidden in the same call, well before readings count
    // again.
    ResumeBeaconScanner();
    SetQRCameraShown(false);
}

// Switches the panel, the back button's target and label, and the scanner together.
void Explorer::SetQRCameraShown(bool shown)
{
    if (_qrCamera) {
        _qrCamera->style().SetDisplay(shown ? ui::Display::Flex : ui::Display::None);
    }
    if (auto* navigator = FindObjectOfType<ButtonNavigator>()) {
        navigator->SetEnabled(!shown);  // its click handler is ShowHomeMenu
    }
    auto* back = _backButton;
    // _hideClick is non-zero exactly while the handler is attached, so showing twice adds it once
    // and hiding twice removes it once. The navigator is disabled above because the same button
    // would otherwise also lead to the home menu.
    if (back && shown && !_hideClick) {
        _hideClick = back->clicked.Add([this] { HideQRCamera(); }, this);
    } else if (back && !shown && _hideClick) {
        back->clicked.Remove(_hideClick);
        _hideClick = 0;
    }
    if (auto* qr = GetComponent<QRCodeScanner>()) {
        qr->SetEnabled(shown);
    }
    if (_backLabel) {
        _backLabel->SetText(shown ? "BACK TO MAP" : "BACK TO MAIN MENU");
    }
}

// An unknown code leaves the camera open for another try and flashes its placeholder. A known one
// closes the camera first and then opens the sign's page, if the site is configured.
void Explorer::QRDetected(const std::string& qr)
{
    PauseBeaconScanner();
    engine::Log::Info("Scanner_QRDetected: {}", qr);
    if (Prefs_Vibration) {
        Vibrate();
    }
    const DataManager* data = DataManager::Instance();
    const QRSign* sign = data ? data->QRSigns().Find(qr) : nullptr;
    if (!sign) {
        engine::Log::Error("qr not found");
        StartTask(BadQR());
        return;
    }
    // This schedules a resume of the beacon scanner, which ShowQRContent cancels again. If the
    // site is not configured the resume stands, as the user is back on the map.
    HideQRCamera();
    if (!QuilloConfig::Configured()) {
        // Without a host every code would count as an address on the site.
        engine::Log::Error("Explorer: the garden site is not configured; the page of sign '{}' cannot open",
                           sign->name);
        return;
    }
    const std::string address = SignAddress(qr, *sign);
    engine::Log::Info("open url {}", address);
    ShowQRContent(address);
}

// A code that contains the site's server is itself the address. Any other code is only a key, and
// the address is put together from the viewer's path, the sign path and the sign's PDF name. The
// caller checks first that the site is configured.
std::string Explorer::SignAddress(const std::string& qr, const QRSign& sign)
{
    if (qr.find(QuilloConfig::server) != std::string::npos) {
        return qr;
    }
    return QuilloConfig::pdfjs + QuilloConfig::signspdf + sign.pdf;
}

void Explorer::ShowQRContent(const std::string& url)
{
    PauseBeaconScanner();
    if (auto* browser = player().Find<devices::InAppBrowser>()) {
        browser->Open(url, SignPageOptions());
    } else {
        engine::Log::Error("Explorer: no in-app browser to open {}", devices::WithoutToken(url));
    }
}

// Flashes the placeholder black and white, ending on white so that its picture is untinted again.
// Each flash takes two halves: 3 flashes with a half of 0.2 s last 1.2 s. The pointer is tested
// again after each wait.
engine::Task Explorer::BadQR()
{
    for (int i = 0; i < kBadQRFlashes; ++i) {
        if (_qrplaceholder) {
            _qrplaceholder->style().SetBackgroundImageTint(ui::Color::Black());
        }
        co_await engine::Wait::Seconds(kBadQRFlashHalf);
        if (_qrplaceholder) {
            _qrplaceholder->style().SetBackgroundImageTint(ui::Color::White());
        }
        co_await engine::Wait::Seconds(kBadQRFlashHalf);
    }
}

void Explorer::Gps_LocationChanged(float latitude, float longitude, float altitude, float horizontalAccuracy,
                                   double timestamp)
{
    const auto* service = player().Find<devices::LocationService>();
    if (!service) {
        return;
    }
    const double stamp = service->lastFix().timestamp;
    // The stamp comes from the service's last fix and not from the argument; an event that brings
    // no newer fix is dropped here, before it is logged.
    if (stamp == lastUpdate) {
        return;
    }
    lastUpdate = stamp;
    engine::Log::Info("{}: Location, lat:{}, lot: {}, alt: {}, hacc: {}, time: {}",
                      devices::LocationStatusName(service->status()), latitude, longitude, altitude,
                      horizontalAccuracy, timestamp);
    if (!_gpsMarker || !_mymap) {
        return;
    }
    const ui::Rect box = _mymap->layout();
    // In the corner points x is the latitude and y the longitude, so left uses y and top uses x.
    // Remap gives a fraction of the map, and the layout size turns it into pixels: 0.25 on a map
    // 800 wide is 200. A fix outside the corners puts the marker beyond the map's edge.
    _gpsMarker->style().SetLeft(ui::Length::Px(Remap(longitude, topLeft.y, bottomRight.y, 0, 1) * box.width));
    _gpsMarker->style().SetTop(ui::Length::Px(Remap(latitude, topLeft.x, bottomRight.x, 0, 1) * box.height));
}

}  // namespace garden
