#pragma once

#include "data/garden_area.h"
#include "data/garden_records.h"
#include "platform/engine/component.h"
#include "platform/engine/settings.h"
#include "platform/engine/task.h"
#include "platform/ui/button.h"
#include "platform/ui/document.h"
#include "platform/ui/element.h"
#include "platform/ui/text_element.h"
#include "sensing/beacon_item_map.h"

#include <functional>
#include <memory>
#include <string>

namespace garden {

struct ExplorerSettings
{
    // The card of a point of interest met on the walk, with "PoiTitle", "PreviewImage",
    // "InfoButton" and "CloseButton".
    std::string beaconInfoAsset = "ui/explorer/beacon_info.uxml";
    // The one-off instructions before the first scan, with "ConfirmButton".
    std::string qrInstructionsAsset = "ui/explorer/qr_instructions.uxml";
};
GARDEN_SETTINGS(ExplorerSettings, beaconInfoAsset, qrInstructionsAsset)

// `value` moved linearly from [from1, to1] to [from2, to2], not clamped.
float Remap(float value, float from1, float to1, float from2, float to2);

// The map screen's controller for the world outside: when the visitor comes within a point of
// interest's beacon distance, a card with its title and first photo pops up in "ModalContainer"
// (once per beacon while the explorer lives), with a vibration and the sound of the object's
// AudioSource when the stored switches allow, and leads to the point on the map.
//
// Beacon events are handled only while the gate is open: it opens 1 s after a resume (start-up, a
// card closed, the photo viewer hidden) when "Beacons" is on, and closes while a card or the photo
// viewer is up. It sits on one object with the BeaconScanner; MediaViewer must exist when it
// starts. The screen's elements are found once at Start. Main thread only.
//
// "ScanButton" opens the QR camera panel (the first time after the instructions); a code that is a
// sign of the garden closes it and opens the sign's page in the in-app browser, any other code
// makes the panel's frame flash. Each new location fix moves "GpsMarker" over the map, unclamped.
class Explorer : public engine::Component, public ExplorerSettings
{
public:
    using Settings = ExplorerSettings;

    static constexpr float ResumeBeaconScannerDelay = 1.0f;  // seconds of scaled time
    static constexpr int kBadQRFlashes = 5;
    static constexpr float kBadQRFlashHalf = 0.1f;  // seconds of scaled time, black then white

    // The corners of the area the map picture shows: `x` latitude, `y` longitude.
    GeoPoint topLeft = kGardenTopLeft;
    GeoPoint bottomRight = kGardenBottomRight;
    double lastUpdate = 0;  // time stamp of the last fix that moved the marker

    // The beacons that have shown their card; it only grows.
    BeaconItemMap beaconsHistory;
    bool Prefs_Beacons = false;
    bool Prefs_Vibration = false;
    bool Prefs_SoundEffects = false;

    void Start() override;
    void OnDestroy() override;

    // Reads the stored switches; absent ones count as "Beacons" on, "Vibration" and "SoundEffects"
    // off.
    void LoadSettings();
    // Opens the gate after ResumeBeaconScannerDelay, restarting a pending wait; nothing while
    // "Beacons" is off.
    void ResumeBeaconScanner();
    // The pending resume: waits `seconds`, then opens the gate.
    engine::Task _ResumeBeaconScannerAfterDelay(float seconds);
    // Closes the gate at once, cancelling a pending resume.
    void PauseBeaconScanner();
    void BeaconScanner_BeaconsDetected(const BeaconItemMap& beacons);

    void ScanButton_clicked();
    void ShowQRCameraInstructions();
    void ShowQRCamera();
    // The back button's handler while the panel is up.
    void HideQRCamera();
    void QRDetected(const std::string& qr);
    void ShowQRContent(const std::string& url);
    // The flash for a code that is no sign; several may run at once.
    engine::Task BadQR();
    void Gps_LocationChanged(float latitude, float longitude, float altitude, float horizontalAccuracy,
                             double timestamp);

    bool gateOpen() const { return _shouldReceiveBeaconScannerEvents; }
    bool resumePending() const { return co != 0; }

private:
    void FindElements();
    void Subscribe();
    // Shows the card of `poi` and closes the gate; vibrates and plays the sound as allowed.
    void ShowCard(const GardenPOI& poi);
    void LeadToPoi(const ui::ElementRef& card, const std::string& title);
    void CloseCard(const ui::ElementRef& card);
    void PlaySound();
    void Vibrate();
    void SetQRCameraShown(bool shown);
    void SetBackAction(ui::Element& element, std::function<void()> action);
    // The address of a sign's page: its code when that is an address on the garden site, else
    // the site's PDF viewer on the sign's file.
    static std::string SignAddress(const std::string& qr, const QRSign& sign);

    ui::Element* _root = nullptr;
    ui::Element* _gpsMarker = nullptr;
    ui::Element* _mymap = nullptr;
    ui::Element* _qrCamera = nullptr;
    ui::Element* _qrplaceholder = nullptr;
    ui::Element* _modalContainer = nullptr;
    ui::Button* _backButton = nullptr;
    ui::TextElement* _backLabel = nullptr;
    ui::Button* _scanButton = nullptr;
    std::shared_ptr<const ui::DocumentTemplate> _cardTemplate;          // read from beaconInfoAsset
    std::shared_ptr<const ui::DocumentTemplate> _instructionsTemplate;  // from qrInstructionsAsset
    engine::EventHandle _hideClick = 0;                                 // HideQRCamera on "BackButton", or 0

    bool _shouldReceiveBeaconScannerEvents = false;  // the gate
    engine::TaskHandle co = 0;                       // the pending resume, or 0
};

}  // namespace garden
