/*
 * Drives the map screen and its Explorer on simulated devices and checks what a visitor would
 * notice: cards for near beacons, pages for scanned signs and a marker for location fixes. An
 * advertisement goes into the radio and reaches the scanner when the plug-in is pumped, so it
 * takes a frame to have an effect. Cards appear only while the explorer's gate is open. A card,
 * the photo viewer or the camera panel closes the gate, and it reopens about 1 s after they go.
 * The tests store their preferences before they open the screen.
 */
#include "explorer/explorer.h"

#include "account/quillo_config.h"
#include "backends/linux/zxing_qr_decoder.h"
#include "backends/sim/memory_preferences.h"
#include "backends/sim/picture_camera.h"
#include "backends/sim/recording_in_app_browser.h"
#include "backends/sim/recording_vibration.h"
#include "backends/sim/simulated_radio.h"
#include "data/garden_records.h"
#include "map/map_screen_fixture.h"
#include "platform/devices/beacon_plugin.h"
#include "platform/devices/sound_output.h"
#include "platform/ui/button.h"
#include "sensing/beacon_scanner.h"
#include "sensing/qr_code_scanner.h"
#include "shell/button_navigator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Must equal the UUID of the scanner's region, which Advertise sends, because the history check
// builds its key from this constant.
constexpr const char* kUuid = "e2c56db5-dffb-48d2-b060-d0f5a71096e0";
constexpr int kPower = -59;
constexpr int kNear = -59;  // 1 m
constexpr int kFar = -100;  // about 44 m
// 25 dB below kPower. The distances noted here fit 10^((kPower - rssi) / 25): 0/25 gives 1 m,
// 25/25 gives 10 m and 41/25 gives about 44 m.
constexpr int kTenMetres = -84;

// Beacons of the test garden (major 7).
constexpr int kDamaskRose = 1;
constexpr int kDogRose = 2;
constexpr int kOlive = 5;      // its threshold is 10 m
constexpr int kBareHedge = 6;  // no photos
constexpr int kNamedModalContainer = 7;
// Has no point of interest in the test garden. Sent at kFar it serves to raise a scanner event
// that cannot produce a card of its own.
constexpr int kUnknown = 99;

// Goes into GARDEN_SERVER. The expected addresses below spell the same host out, so a change here
// must be made there too.
constexpr const char* kHost = "garden.example.org";

// Keeps the clip names in the order they were played, so a test can check both how many sounds
// there were and which.
class RecordingSound : public devices::SoundOutput
{
public:
    void Play(const std::string& clip) override { played.push_back(clip); }
    std::vector<std::string> played;
};

// The devices, made before the player and gone after it.
struct ExplorerDevices
{
    // Not owned: the plug-in owns the radio, and this pointer stays valid as long as the plug-in
    // lives.
    backends::sim::SimulatedRadio* radio = nullptr;
    std::unique_ptr<devices::BeaconPlugin> plugin;
    backends::sim::MemoryPreferences preferences;
    // Shared by the vibration and the browser. Members are initialised in the order of their
    // declaration, so it has to stand before both.
    devices::ActionRecord record;
    backends::sim::RecordingVibration vibration{record};
    RecordingSound sound;
    backends::sim::RecordingInAppBrowser browser{record};
    // The clock of the location service, in the hands of the test. The lambda below reads it at
    // each call, so a new value shows in the stamp of the next fix.
    double utcNow = 1000;
    backends::sim::SimLocation location{[this] { return utcNow; }};
};

// The Map scene with the explorer on the simulated Bluetooth LE plug-in (pumped in the device
// phase), an in-memory preference store, a counting vibrator and a recording sound output.
class ExplorerTest : protected ExplorerDevices, public MapScreenFixture
{
protected:
    // Found in SetUp among the player's objects and owned by them. ExplorerDevices comes first in
    // the base list, so the devices are constructed before MapScreenFixture and destroyed after
    // it.
    garden::Explorer* explorer = nullptr;

    void SetUp() override
    {
        // This member shares its name with the namespace. That does no harm to garden::, since a
        // name before :: is looked up only among namespaces, types and templates. The paths are
        // set before the base SetUp runs.
        garden = "../tests/explorer/data/explorer_garden.json";
        signs = "../tests/explorer/data/explorer_signs.json";
        // The host has to be in the environment before Init, and TearDown takes it out again so
        // that it does not carry over to other tests in the same process.
        setenv("GARDEN_SERVER", kHost, 1);
        ASSERT_TRUE(garden::QuilloConfig::Init(engine::Configuration()).ok());
        MapScreenFixture::SetUp();
        // The raw pointer is taken before the move, because made is empty afterwards.
        auto made = std::make_unique<backends::sim::SimulatedRadio>();
        radio = made.get();
        plugin = std::make_unique<devices::BeaconPlugin>(std::move(made));
        player.Provide<devices::BluetoothLE>(plugin.get());
        // Runs in the device phase of each frame with the player's own time, so the scan's timing
        // follows the simulated clock and not the real one.
        player.AddFrameHook(engine::FramePhase::Devices, [this] { plugin->Pump(player.time().time); });
        player.Provide<devices::PreferenceStore>(&preferences);
        player.Provide<devices::Vibration>(&vibration);
        player.Provide<devices::SoundOutput>(&sound);
        player.Provide<devices::InAppBrowser>(&browser);
        player.Provide<devices::LocationService>(&location);
        // The component can sit on any of the scene's objects, so all are searched; the assertion
        // below stops a test whose scene has none.
        for (const auto& object : player.objects()) {
            if (auto* found = object->GetComponent<garden::Explorer>()) {
                explorer = found;
            }
        }
        ASSERT_NE(explorer, nullptr);
    }
    void TearDown() override { unsetenv("GARDEN_SERVER"); }

    // The screen starts; its scanner scans from about 0.55 s on, the gate opens at 1 s.
    void OpenScanning()
    {
        // Leaves the test in the window where the scanner already listens but the gate is still
        // closed. Tests that need readings from before the gate opens start here.
        Open();
        StepSeconds(0.4);
        ASSERT_TRUE(radio->discovering());
    }
    void OpenWithGateOpen()
    {
        // Adds 0.5 s to the 0.4 s above, which together with the frames of Open takes the screen
        // past the 1 s at which the gate opens.
        OpenScanning();
        StepSeconds(0.5);
        ASSERT_TRUE(explorer->gateOpen());
    }

    // One advertisement, heard in the next frame.
    void Advertise(int minor, int rssi)
    {
        // The helper returns void because ASSERT macros need that. Tests that run long have to
        // keep clear of the pause, or this check fails.
        ASSERT_TRUE(radio->discovering()) << "the scan pauses 0.5 s every 10 s";
        devices::BeaconAdvertisement advertisement;
        // Taken from the region the scanner asks for, so the advertisement matches its filter.
        advertisement.uuid = *devices::BeaconPlugin::RegionUuid(garden::BeaconScanner::kRegion);
        advertisement.major = 7;
        advertisement.minor = std::uint16_t(minor);
        // Power travels as a signed byte, so it must lie between -128 and 127; the signal strength
        // has 16 bits.
        advertisement.power = std::int8_t(kPower);
        advertisement.rssi = std::int16_t(rssi);
        radio->Inject(advertisement);
        Step();
    }

    // The screen's own card container (a child of "MapScreen").
    ui::Element* modal() const { return Own("ModalContainer", "ModalContainer"); }
    // Titles in the order of the container's children. A child without a title button is still
    // listed, so the size of the result is the number of children, whatever they are.
    std::vector<std::string> Cards() const
    {
        std::vector<std::string> titles;
        for (ui::Element* card : modal()->Children()) {
            auto* title = card->Q<ui::Button>("PoiTitle");
            titles.push_back(title ? title->text() : "(no title)");
        }
        return titles;
    }
    // The first child, be it a beacon card or the instructions, or null when the container is
    // empty. Look it up again after a close instead of keeping the pointer.
    ui::Element* card() const { return modal()->childCount() > 0 ? modal()->ChildAt(0) : nullptr; }
    garden::QRCodeScanner* qrScanner() const { return explorer->GetComponent<garden::QRCodeScanner>(); }
    // The scanner reads `code` at one sampling point.
    void Scan(const std::string& code)
    {
        // Raises the scanner's event directly, so neither camera nor decoder takes part.
        // ExplorerCameraTest covers that path.
        qrScanner()->QRDetected.Raise(code);
        Step();
    }
    ui::Element* qrCamera() const { return Own("QRCamera", "QRCamera"); }
    bool qrCameraShown() const { return qrCamera()->computedStyle().display == ui::Display::Flex; }
    ui::Color frameTint() const
    {
        return Own("QRCamera", "qrplaceholder")->computedStyle().backgroundImageTint;
    }
    std::string backLabel() const
    {
        // The cast is unchecked and relies on BackLabel being a text element.
        return static_cast<ui::TextElement*>(Own("TopBar", "BackLabel"))->text();
    }
    // The back gesture, and whether the map screen is still the one up after it.
    bool PressBackStaysOnTheMap()
    {
        // Escape stands for the back gesture. The log is counted over the whole test, so this
        // holds only where the menu has not been loaded earlier.
        inputQueue.KeyDown(ui::KeyCode::Escape);
        Step(2);
        return log.CountContaining("Scene loaded: Menu") == 0 && player.objects().front().get() == screen;
    }
    void TapCard(const char* button)
    {
        ASSERT_NE(card(), nullptr);
        Step();  // laid out
        Tap(*card()->Q(button));
    }
};

TEST_F(ExplorerTest, NearBeaconShowsItsCardWithTitleAndFirstPhotoAndClosesTheGate)
{
    // One advertisement at 1 m runs the whole chain: scanner event, history entry, card, closed
    // gate.
    OpenWithGateOpen();
    Advertise(kDamaskRose, kNear);

    EXPECT_THAT(Cards(), ElementsAre("Damask Rose"));
    // The card was added during the last frame; one more lets its style be computed. The resource
    // is the photo's name without its extension, rose_0 for rose_0.jpg.
    Step();
    EXPECT_EQ(card()->Q("PreviewImage")->computedStyle().backgroundImage.path, "rose_0");
    EXPECT_TRUE(log.Has("BeaconScanner_BeaconsDetected, received: 1"));
    EXPECT_TRUE(log.Has("beacon became history!"));
    EXPECT_TRUE(log.Has("fn: rose_0.jpg"));
    EXPECT_TRUE(explorer->beaconsHistory.Contains(garden::BeaconKey(kUuid, 7, kDamaskRose)));
    EXPECT_FALSE(explorer->gateOpen());

    const ui::Rect box = card()->worldBound();
    EXPECT_EQ(box, modal()->worldBound()) << "the card fills the container";
}

TEST_F(ExplorerTest, BeaconsSwitchedOffNeverOpenTheGateWhileTheScannerScans)
{
    // Only the gate depends on this switch; the radio goes on discovering. The other tests leave
    // the key unset and still see the gate open, so an absent key does not switch beacons off,
    // unlike Vibration and SoundEffects.
    preferences.SetInt("Beacons", 0);
    OpenScanning();
    StepSeconds(2);
    Advertise(kDamaskRose, kNear);
    Advertise(kDogRose, kNear);

    EXPECT_FALSE(explorer->gateOpen());
    EXPECT_THAT(Cards(), IsEmpty());
    EXPECT_TRUE(radio->discovering());
    EXPECT_FALSE(log.Has("BeaconScanner_BeaconsDetected, received: 2"));
}

TEST_F(ExplorerTest, BeaconHeardWhileTheGateIsClosedCountsAtTheFirstEventAfterItOpens)
{
    OpenScanning();
    ASSERT_FALSE(explorer->gateOpen());
    // The scanner remembers this reading although the explorer ignores the event. The gate's
    // opening does not look at remembered readings by itself; the next event, here from an
    // unrelated far beacon, brings the card.
    Advertise(kDamaskRose, kNear);
    EXPECT_THAT(Cards(), IsEmpty());

    StepSeconds(1);
    ASSERT_TRUE(explorer->gateOpen());
    EXPECT_THAT(Cards(), IsEmpty()) << "no event since the gate opened";

    Advertise(kUnknown, kFar);  // any beacon's advertisement raises the event
    EXPECT_THAT(Cards(), ElementsAre("Damask Rose"));
}

TEST_F(ExplorerTest, TwoBeaconsInOneEventGiveTheFirstHeardItsCardAndTheOtherOneAfterTheClose)
{
    OpenScanning();
    // Both are heard before the gate opens. The event that finally counts is raised by Damask
    // Rose, yet Dog Rose gets the card because it was heard first.
    Advertise(kDogRose, kNear);
    Advertise(kDamaskRose, kNear);
    StepSeconds(1);
    Advertise(kDamaskRose, kNear);
    EXPECT_THAT(Cards(), ElementsAre("Dog Rose"));

    TapCard("CloseButton");
    EXPECT_THAT(Cards(), IsEmpty());
    StepSeconds(0.5);
    Advertise(kUnknown, kFar);
    EXPECT_THAT(Cards(), IsEmpty()) << "the gate reopens 1 s after the close";

    // 0.5 s and 0.6 s make 1.1 s since the close, past the 1 s wait. Dog Rose is history by now,
    // while Damask Rose never had a card and so is still due.
    StepSeconds(0.6);
    Advertise(kUnknown, kFar);
    EXPECT_THAT(Cards(), ElementsAre("Damask Rose"));
}

TEST_F(ExplorerTest, ClosedCardNeverComesBackWhileTheVisitorStaysNear)
{
    OpenWithGateOpen();
    Advertise(kDamaskRose, kNear);
    TapCard("CloseButton");
    // Waits out the 1 s, so that what keeps the card away is the history and not a closed gate.
    StepSeconds(1.5);
    ASSERT_TRUE(explorer->gateOpen());
    for (int i = 0; i < 5; ++i) {
        Advertise(kDamaskRose, kNear);
    }
    EXPECT_THAT(Cards(), IsEmpty());
    EXPECT_EQ(explorer->beaconsHistory.size(), 1u);
}

TEST_F(ExplorerTest, BackGestureClosesTheCardAsItsCloseButtonDoesAndStaysOnTheMap)
{
    OpenWithGateOpen();
    Advertise(kDamaskRose, kNear);
    ASSERT_THAT(Cards(), ElementsAre("Damask Rose"));
    // With a card up, the gesture is used up by closing it and does not lead to the menu.
    EXPECT_TRUE(PressBackStaysOnTheMap());
    EXPECT_THAT(Cards(), IsEmpty());
    StepSeconds(1.1);
    EXPECT_TRUE(explorer->gateOpen()) << "closing the card resumes the beacons";
}

struct ThresholdCase
{
    const char* name;
    int rssi;
    bool shows;
};
// GoogleTest finds this overload through the argument's namespace and prints the name instead of
// the raw bytes of the struct.
void PrintTo(const ThresholdCase& c, std::ostream* out)
{
    *out << c.name;
}

// The base is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ExplorerThresholdTest : public ExplorerTest, public ::testing::WithParamInterface<ThresholdCase>
{
};

TEST_P(ExplorerThresholdTest, ReadingAtOrBelowTheThresholdShowsTheCard)
{
    OpenWithGateOpen();
    Advertise(kOlive, GetParam().rssi);
    EXPECT_EQ(Cards().size(), GetParam().shows ? 1u : 0u);
    // A beacon that is out of range must stay out of the history, or it could not show its card
    // once the visitor comes closer.
    EXPECT_EQ(explorer->beaconsHistory.size(), GetParam().shows ? 1u : 0u)
        << "a beacon too far is not history";
}

// kOlive's threshold is 10 m, exactly what kTenMetres reads as, so the comparison has to include
// equality. One dB less is the smallest step an integer reading can take beyond it.
INSTANTIATE_TEST_SUITE_P(Distances, ExplorerThresholdTest,
                         ::testing::Values(ThresholdCase{"Inside", -70, true},
                                           ThresholdCase{"ExactlyAtTheThreshold", kTenMetres, true},
                                           ThresholdCase{"JustBeyond", kTenMetres - 1, false},
                                           ThresholdCase{"Far", kFar, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExplorerTest, BeaconOfNoPointOfInterestIsSkippedAndNeverHistory)
{
    OpenWithGateOpen();
    // Sent at 1 m, so distance cannot be the reason for the missing card. The gate stays open,
    // which leaves the way free for the next real beacon.
    Advertise(kUnknown, kNear);
    EXPECT_THAT(Cards(), IsEmpty());
    EXPECT_TRUE(explorer->gateOpen());
    EXPECT_EQ(explorer->beaconsHistory.size(), 0u);
}

TEST_F(ExplorerTest, PhotoViewerClosesTheGateOnShowAndReopensItOneSecondAfterHide)
{
    OpenWithGateOpen();
    viewer->Show();
    Step();
    EXPECT_FALSE(explorer->gateOpen());
    // Heard behind the viewer and kept by the scanner; it gets its card at the first event after
    // the gate reopens.
    Advertise(kDamaskRose, kNear);
    EXPECT_THAT(Cards(), IsEmpty());

    viewer->Hide();
    // 0.9 s lies just short of the 1 s wait, and another 0.2 s takes it to 1.1 s.
    StepSeconds(0.9);
    EXPECT_FALSE(explorer->gateOpen());
    StepSeconds(0.2);
    EXPECT_TRUE(explorer->gateOpen());
    Advertise(kUnknown, kFar);
    EXPECT_THAT(Cards(), ElementsAre("Damask Rose"));
}

TEST_F(ExplorerTest, SecondResumeWithinTheDelayRestartsTheOnePendingWait)
{
    OpenWithGateOpen();
    Advertise(kDamaskRose, kNear);
    TapCard("CloseButton");
    StepSeconds(0.5);
    ASSERT_TRUE(explorer->resumePending());
    viewer->Show();
    viewer->Hide();  // a second resume, 0.5 s into the first one's wait
    // Counted from the close, the first wait would end at 1.0 s. At 1.2 s the gate is still shut,
    // so the second resume replaced that wait; its own ends at about 1.5 s, before the check at
    // 1.6 s.
    StepSeconds(0.7);
    EXPECT_FALSE(explorer->gateOpen()) << "1.2 s after the close, 0.7 s after the second resume";
    StepSeconds(0.4);
    EXPECT_TRUE(explorer->gateOpen());
    EXPECT_FALSE(explorer->resumePending());
}

TEST_F(ExplorerTest, InfoButtonAndTitleLeadToThePointOnTheMapAndReopenTheGate)
{
    for (const char* button : {"InfoButton", "PoiTitle"}) {
        SCOPED_TRACE(button);
        OpenWithGateOpen();
        // Each round has a beacon of its own, so the second does not depend on whether the first
        // one's still counts as history.
        const int minor = std::string(button) == "InfoButton" ? kDamaskRose : kDogRose;
        const std::string title = minor == kDamaskRose ? "Damask Rose" : "Dog Rose";
        Advertise(minor, kNear);
        TapCard(button);
        EXPECT_THAT(Cards(), IsEmpty());
        StepSeconds(0.2);
        EXPECT_TRUE(drawerOpen());
        EXPECT_EQ(Text("Title"), title);
        EXPECT_THAT(HighlightedPins(), ElementsAre(title));
        StepSeconds(1);
        EXPECT_TRUE(explorer->gateOpen());
    }
}

TEST_F(ExplorerTest, PointWithoutPhotosShowsItsCardWithoutAPicture)
{
    OpenWithGateOpen();
    Advertise(kBareHedge, kNear);
    ASSERT_THAT(Cards(), ElementsAre("Bare Hedge"));
    Step();
    // Without a photo the picture element is taken out of the layout altogether, not left as an
    // empty box.
    EXPECT_EQ(card()->Q("PreviewImage")->computedStyle().display, ui::Display::None);
    EXPECT_EQ(card()->Q("PreviewImage")->computedStyle().backgroundImage.path, "");
}

TEST_F(ExplorerTest, CardGoesIntoTheScreensOwnContainerWhenAPinIsNamedLikeIt)
{
    OpenWithGateOpen();
    // Pins carry the title of their point, so here two elements share one name. A plain search by
    // name could return the pin, and the card would then hang under it.
    ASSERT_NE(pin("ModalContainer"), nullptr);
    Advertise(kNamedModalContainer, kNear);
    EXPECT_THAT(Cards(), ElementsAre("ModalContainer"));
    EXPECT_EQ(pin("ModalContainer")->childCount(), 0);
}

struct SwitchCase
{
    // An empty optional means the key is never written, which is a different case from a stored 0.
    const char* name;
    std::optional<int> vibration;  // none: absent
    std::optional<int> sound;
    int vibrations;
    int sounds;
};
void PrintTo(const SwitchCase& c, std::ostream* out)
{
    *out << c.name;
}

class ExplorerSwitchTest : public ExplorerTest, public ::testing::WithParamInterface<SwitchCase>
{
};

TEST_P(ExplorerSwitchTest, VibratesAndPlaysOnlyWhenItsSwitchIsOn)
{
    if (GetParam().vibration) {
        preferences.SetInt("Vibration", *GetParam().vibration);
    }
    if (GetParam().sound) {
        preferences.SetInt("SoundEffects", *GetParam().sound);
    }
    OpenWithGateOpen();
    Advertise(kDamaskRose, kNear);
    ASSERT_THAT(Cards(), ElementsAre("Damask Rose"));
    EXPECT_EQ(vibration.count(), GetParam().vibrations);
    EXPECT_EQ(int(sound.played.size()), GetParam().sounds);
    // The clip is looked at only when one is expected, since front() on an empty vector is
    // undefined.
    if (GetParam().sounds > 0) {
        EXPECT_EQ(sound.played.front(), "sounds/beacon_chime.wav");
    }
}

// 2 and -1 check that a switch is compared with zero and not with 1. The last two rows turn on one
// switch each, so a mix-up of the two keys would show.
INSTANTIATE_TEST_SUITE_P(Switches, ExplorerSwitchTest,
                         ::testing::Values(SwitchCase{"AbsentKeysAreOff", std::nullopt, std::nullopt, 0, 0},
                                           SwitchCase{"BothOn", 1, 1, 1, 1},
                                           SwitchCase{"AnyNonZeroIsOn", 2, -1, 1, 1},
                                           SwitchCase{"VibrationOnly", 1, 0, 1, 0},
                                           SwitchCase{"SoundOnly", 0, 1, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Prefix of the sign pages that go through the PDF viewer; the file name of the sign follows
// directly after it.
constexpr const char* kViewer =
    "https://garden.example.org/pdfjs/web/viewer.html?file=/data/quillo/signs/pdf/";

// The code is what the scanner reads and the url what the browser must be given. The url is a
// std::string because some cases build it from kViewer.
struct SignCase
{
    const char* name;
    const char* code;
    std::string url;
};
void PrintTo(const SignCase& c, std::ostream* out)
{
    *out << c.name;
}

class ExplorerSignTest : public ExplorerTest, public ::testing::WithParamInterface<SignCase>
{
};

TEST_P(ExplorerSignTest, SignClosesThePanelAndOpensItsPageWithTheSignPageOptions)
{
    preferences.SetInt("Vibration", 1);
    OpenWithGateOpen();
    explorer->ShowQRCamera();
    Step();
    Scan(GetParam().code);

    ASSERT_EQ(browser.opened().size(), 1u);
    EXPECT_EQ(browser.opened()[0].url, GetParam().url);
    EXPECT_TRUE(log.Has("Scanner_QRDetected: " + std::string(GetParam().code)));
    EXPECT_TRUE(log.Has("open url " + GetParam().url));
    EXPECT_EQ(vibration.count(), 1);
    EXPECT_FALSE(qrCameraShown());
    EXPECT_FALSE(qrScanner()->enabled());
    EXPECT_EQ(backLabel(), "BACK TO MAIN MENU");
    // Hiding the panel alone would reopen the gate after 1 s, so 1.5 s is long enough to show that
    // this resume is gone.
    StepSeconds(1.5);
    EXPECT_FALSE(explorer->gateOpen()) << "the page's opening cancels the panel's resume";

    const devices::BrowserOptions& options = browser.opened()[0].options;
    EXPECT_EQ(options.title, "");
    EXPECT_EQ(options.backButtonText, "< BACK TO MAP");
    EXPECT_EQ(options.textColor, "#222222");
    EXPECT_EQ(options.backButtonMargin, "10");
    EXPECT_TRUE(options.portraitLock);
    EXPECT_TRUE(options.hideHistoryButtons);
    // The reference starts from defaults and sets five options, so an unexpected value in any
    // option that ToJson writes shows up here without a check of its own.
    EXPECT_EQ(devices::ToJson(options).dump(),
              devices::ToJson(devices::BrowserOptions{.backButtonText = "< BACK TO MAP",
                                                      .textColor = "#222222",
                                                      .backButtonMargin = "10",
                                                      .portraitLock = true,
                                                      .hideHistoryButtons = true})
                  .dump())
        << "every other option off or unset";
}

// In the third case the code is a whole address on another host, yet the page is herb-walk.pdf, a
// name that does not occur in the code. It is therefore looked up like a short code.
INSTANTIATE_TEST_SUITE_P(Signs, ExplorerSignTest,
                         ::testing::Values(SignCase{"ShortCodeThroughThePdfViewer", "AG-ROSES",
                                                    std::string(kViewer) + "rose-garden.pdf"},
                                           SignCase{"FullSiteAddressUnchanged",
                                                    "https://garden.example.org/signs/olive-trail",
                                                    "https://garden.example.org/signs/olive-trail"},
                                           SignCase{"AddressOfAnotherHostThroughThePdfViewer",
                                                    "https://elsewhere.example.net/herbs",
                                                    std::string(kViewer) + "herb-walk.pdf"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExplorerTest, CodeThatIsNoSignHeldInViewLogsVibratesAndFlashesAtEverySamplingPoint)
{
    preferences.SetInt("Vibration", 1);
    OpenWithGateOpen();
    explorer->ShowQRCamera();
    Step();
    // A round takes about 0.33 s and a flash about 1 s, so the flashes overlap. Each reading must
    // still count on its own: one error, one vibration and a black frame every time.
    for (int sample = 1; sample <= 3; ++sample) {
        Scan("ag-roses");  // the key is the exact text
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "qr not found"), sample);
        EXPECT_EQ(vibration.count(), sample);
        StepSeconds(0.05);
        EXPECT_EQ(frameTint(), ui::Color::Black()) << "sample " << sample;
        StepSeconds(0.28);  // the next sampling point falls mid-flash
    }
    EXPECT_TRUE(browser.opened().empty());
    EXPECT_TRUE(qrCameraShown());
    EXPECT_TRUE(qrScanner()->enabled());
    EXPECT_FALSE(explorer->gateOpen());

    // The last flash began about 0.33 s ago and ends white about 1 s after it began.
    StepSeconds(0.5);
    EXPECT_EQ(frameTint(), ui::Color::Black()) << "the flashes still run";
    StepSeconds(0.3);
    EXPECT_EQ(frameTint(), ui::Color::White());
}

// The scanner on the real path: the camera shows a frame of a code that is no sign of this garden,
// zxing-cpp reads it at the scanner's sampling points.
class ExplorerCameraTest : public ExplorerTest
{
protected:
    void SetUp() override
    {
        // The base SetUp comes first, so the camera and decoder join a player whose scene and
        // other devices are already in place.
        ExplorerTest::SetUp();
        player.Provide<devices::Camera>(&camera);
        player.Provide<devices::QRDecoder>(&decoder);
        player.AddFrameHook(engine::FramePhase::Devices, [this] { camera.Deliver(); });
    }
    // Steps frame by frame until the scanner logs its next reading; false after `frames`.
    bool StepUntilRead(int frames)
    {
        // Compared with the count before, since earlier readings stay in the log. The explorer's
        // own line, Scanner_QRDetected, does not contain this text, so one reading is not counted
        // twice.
        const int before = log.CountContaining("QR: ");
        for (int i = 0; i < frames; ++i) {
            Step();
            if (log.CountContaining("QR: ") > before) {
                return true;
            }
        }
        return false;
    }

    // Runs on the player's unscaled time, so its frames keep step with the simulated clock.
    backends::sim::PictureCamera camera{
        {}, devices::CameraPermission(), [this] { return player.time().unscaledTime; }};
    backends::linux::ZXingQRDecoder decoder;
};

TEST_F(ExplorerCameraTest, CodeThatIsNoSignInTheCamerasViewFlashesTheFrameAtEverySamplingPoint)
{
    preferences.SetInt("Vibration", 1);
    OpenWithGateOpen();
    ASSERT_TRUE(
        camera.Show(std::string(GARDEN_ASSETS_DIR) + "/../tests/backends/linux/data/qr_frames/clean.jpg")
            .ok());
    // The same 40 frames are enough for a reading once the panel shows, as the loop below asserts,
    // so a count of 0 here means the scanner is idle and not merely slow.
    Step(40);
    EXPECT_EQ(log.CountContaining("QR: "), 0) << "the scanner reads only while the panel shows";

    explorer->ShowQRCamera();
    for (int sample = 1; sample <= 2; ++sample) {
        SCOPED_TRACE(sample);
        ASSERT_TRUE(StepUntilRead(40)) << log.Dump();
        EXPECT_EQ(log.Count("QR: AG-WELCOME"), sample);
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "qr not found"), sample);
        EXPECT_EQ(vibration.count(), sample);
        StepSeconds(0.05);
        EXPECT_EQ(frameTint(), ui::Color::Black());
    }
    EXPECT_TRUE(browser.opened().empty());
    EXPECT_TRUE(qrCameraShown());
    EXPECT_FALSE(explorer->gateOpen());
    // The real decoding path must also run without a single warning.
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 0) << log.Dump();
}

TEST_F(ExplorerTest, CodeThatIsNoSignNeitherVibratesNorOpensAnythingWithVibrationOff)
{
    // No Vibration key is stored, which counts as off. The log line shows that the code did
    // arrive, so the zero below is not due to a lost event.
    OpenWithGateOpen();
    explorer->ShowQRCamera();
    Scan("UNKNOWN");
    EXPECT_TRUE(log.Has("Scanner_QRDetected: UNKNOWN"));
    EXPECT_EQ(vibration.count(), 0);
    EXPECT_TRUE(browser.opened().empty());
}

TEST(Remap, MovesLinearlyWithoutClamping)
{
    // The arguments are the value, then the source range, then the target range. For -5 in 0..10
    // the fraction is -0.5, and 100 - 0.5 * 100 gives 50. In the falling range -0.0013 / -0.0026
    // gives 0.5.
    EXPECT_FLOAT_EQ(garden::Remap(5, 0, 10, 0, 1), 0.5f);
    EXPECT_FLOAT_EQ(garden::Remap(15, 0, 10, 0, 1), 1.5f);
    EXPECT_FLOAT_EQ(garden::Remap(-5, 0, 10, 100, 200), 50.0f);
    EXPECT_FLOAT_EQ(garden::Remap(38.0759f, 38.0772f, 38.0746f, 0, 1), 0.5f);  // a falling range
}

struct FixCase
{
    const char* name;
    float fx, fy;  // fractions of the map picture, east and south
};
void PrintTo(const FixCase& c, std::ostream* out)
{
    *out << c.name;
}

class ExplorerGpsTest : public ExplorerTest, public ::testing::WithParamInterface<FixCase>
{
};

TEST_P(ExplorerGpsTest, FixPutsTheMarkerAtItsPlaceOnTheMapUnclamped)
{
    // This size turns fractions into pixels: the centre is at 500, 400, and -0.25, -0.5 lies at
    // -250, -400, outside the picture, where the marker must go without being held at the edge.
    Open({1000, 800});
    Step();
    // x is the latitude and y the longitude, the reverse of the picture's axes.
    const garden::GeoPoint at = garden::GardenPointAt(GetParam().fx, GetParam().fy);
    utcNow = 2000;
    // Fed first so that lastFix() has the stamp passed on below. The two calls take their last
    // readings in opposite order, 4 and 120 here but 120 and 4 there.
    location.Feed(at.x, at.y, 4, 120);
    explorer->Gps_LocationChanged(at.x, at.y, 120, 4, location.lastFix().timestamp);
    Step();

    // A float's step at 38 degrees is about a thousandth of the garden's height: about a pixel.
    const ui::Rect marker = Own("MapScrollView", "GpsMarker")->layout();
    EXPECT_NEAR(marker.x, GetParam().fx * 1000, 2);
    EXPECT_NEAR(marker.y, GetParam().fy * 800, 2);
    EXPECT_EQ(explorer->lastUpdate, location.lastFix().timestamp);
}

INSTANTIATE_TEST_SUITE_P(Fixes, ExplorerGpsTest,
                         ::testing::Values(FixCase{"TopLeft", 0, 0}, FixCase{"BottomRight", 1, 1},
                                           FixCase{"Centre", 0.5f, 0.5f},
                                           FixCase{"OutsideNorthWest", -0.25f, -0.5f},
                                           FixCase{"OutsideSouthEast", 1.5f, 1.25f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole way from the location service: its fixes reach the map screen's GPS component,
// which raises LocationChanged every frame; the marker moves with each new fix, and the frames
// that raise the same fix again move and log nothing.
TEST_F(ExplorerTest, TheLocationServicesFixesWalkTheMarkerThroughTheGpsComponent)
{
    Open({1000, 800});
    Step();
    const struct
    {
        float fx, fy;
    } walk[] = {{0.5f, 0.97f}, {0.48f, 0.75f}, {0.45f, 0.5f}, {1.2f, -0.1f}};
    for (const auto& fix : walk) {
        SCOPED_TRACE(::testing::Message() << fix.fx << ", " << fix.fy);
        // Each fix needs a new stamp, because one with an equal stamp is ignored.
        utcNow += 1;
        const garden::GeoPoint at = garden::GardenPointAt(fix.fx, fix.fy);
        location.Feed(at.x, at.y);
        // Long enough for many frames to raise the same fix again; the total of four log lines at
        // the end shows that the repeats are dropped.
        StepSeconds(0.5);
        const ui::Rect marker = Own("MapScrollView", "GpsMarker")->layout();
        EXPECT_NEAR(marker.x, fix.fx * 1000, 2);
        EXPECT_NEAR(marker.y, fix.fy * 800, 2);
        EXPECT_EQ(explorer->lastUpdate, utcNow);
    }
    EXPECT_EQ(log.CountContaining("Location, lat:"), 4) << log.Dump();
}

TEST_F(ExplorerTest, FixOfAnEqualTimeStampNeitherMovesTheMarkerNorLogs)
{
    Open({1000, 800});
    // This is the garden's north-west corner, so the marker belongs at x = 0. The second call
    // names a point further east, and a marker that followed it would have left 0.
    location.Feed(38.0772f, 23.8121f);
    const double stamp = location.lastFix().timestamp;
    explorer->Gps_LocationChanged(38.0772f, 23.8121f, 0, 5, stamp);
    explorer->Gps_LocationChanged(38.0746f, 23.8160f, 0, 5, stamp);  // the service's stamp is unchanged
    Step();
    EXPECT_EQ(log.CountContaining("Location, lat:"), 1);
    EXPECT_NEAR(Own("MapScrollView", "GpsMarker")->layout().x, 0, 0.5);
    EXPECT_EQ(explorer->lastUpdate, stamp);
}

TEST_F(ExplorerTest, FirstScanTapShowsTheInstructionsOnceAndTheirConfirmOpensThePanel)
{
    OpenWithGateOpen();
    Tap(*Own("TopBar", "ScanButton"));
    EXPECT_TRUE(log.Has("ScanButton_clicked"));
    // Stored as soon as the instructions appear, not at the confirm, so a visitor who leaves them
    // unconfirmed does not see them again.
    EXPECT_EQ(preferences.GetInt("DidShowQRCameraInstructions", 0), 1);
    EXPECT_EQ(preferences.unflushed(), 0) << "saved at once";
    EXPECT_FALSE(explorer->gateOpen());
    ASSERT_EQ(modal()->childCount(), 1);
    ASSERT_NE(card()->Q("ConfirmButton"), nullptr);
    EXPECT_FALSE(qrCameraShown());
    EXPECT_EQ(card()->worldBound(), modal()->worldBound()) << "the instructions fill the container";

    // The confirm swaps one reason for a closed gate for another: the instructions go, the panel
    // comes, and the gate stays shut throughout.
    TapCard("ConfirmButton");
    EXPECT_EQ(modal()->childCount(), 0);
    EXPECT_TRUE(qrCameraShown());
    EXPECT_TRUE(qrScanner()->enabled());
    EXPECT_EQ(backLabel(), "BACK TO MAP");
    EXPECT_FALSE(explorer->gateOpen());
}

TEST_F(ExplorerTest, BackGestureOnTheInstructionsClosesThemWithoutTheCamera)
{
    OpenWithGateOpen();
    Tap(*Own("TopBar", "ScanButton"));
    ASSERT_EQ(modal()->childCount(), 1);
    EXPECT_TRUE(PressBackStaysOnTheMap());
    EXPECT_EQ(modal()->childCount(), 0);
    EXPECT_FALSE(qrCameraShown());
    EXPECT_EQ(backLabel(), "BACK TO MAIN MENU");
    // Nothing took the place of the instructions, so the usual 1 s wait applies and the beacons
    // resume.
    StepSeconds(1.1);
    EXPECT_TRUE(explorer->gateOpen());
}

TEST_F(ExplorerTest, BackGestureHidesTheCameraPanelAsTheBackButtonDoes)
{
    // Skips the instructions, so the tap leads straight to the panel.
    preferences.SetInt("DidShowQRCameraInstructions", 1);
    OpenWithGateOpen();
    Tap(*Own("TopBar", "ScanButton"));
    ASSERT_TRUE(qrCameraShown());
    EXPECT_TRUE(PressBackStaysOnTheMap());
    EXPECT_FALSE(qrCameraShown());
    EXPECT_FALSE(qrScanner()->enabled());
    EXPECT_EQ(backLabel(), "BACK TO MAIN MENU");
    StepSeconds(1.1);
    EXPECT_TRUE(explorer->gateOpen());
}

TEST_F(ExplorerTest, LaterScanTapOpensThePanelAndTheBackButtonHidesItInsteadOfLeaving)
{
    preferences.SetInt("DidShowQRCameraInstructions", 1);  // as stored before a restart
    OpenWithGateOpen();
    auto* navigator = screen->GetComponent<garden::ButtonNavigator>();
    ASSERT_NE(navigator, nullptr);
    // The second round shows that hiding the panel restores everything the tap needs, including
    // the navigator that was disabled meanwhile.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Tap(*Own("TopBar", "ScanButton"));
        EXPECT_EQ(modal()->childCount(), 0) << "no instructions";
        EXPECT_TRUE(qrCameraShown());
        EXPECT_TRUE(qrScanner()->enabled());
        // Both would react to the same back button, so the navigator is off while the panel shows;
        // otherwise a tap would leave the map as well as hide the panel.
        EXPECT_FALSE(navigator->enabled()) << "the back button no longer leads to the menu";
        EXPECT_EQ(backLabel(), "BACK TO MAP");

        Tap(*Own("TopBar", "BackButton"));
        EXPECT_FALSE(qrCameraShown());
        EXPECT_FALSE(qrScanner()->enabled());
        EXPECT_TRUE(navigator->enabled());
        EXPECT_EQ(backLabel(), "BACK TO MAIN MENU");
        EXPECT_EQ(player.objects().front().get(), screen) << "still on the map";
        StepSeconds(1.1);
        EXPECT_TRUE(explorer->gateOpen()) << "hiding the panel resumes the beacons";
    }
    EXPECT_EQ(preferences.GetInt("DidShowQRCameraInstructions", 0), 1);
}

}  // namespace
