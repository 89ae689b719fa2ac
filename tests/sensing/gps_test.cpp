/*
 * Runs GPS against a scripted location service, with time that moves only when a test steps it. A
 * test picks the status the service will report, adds the component and steps frames of 1/60 s,
 * then checks three records: the calls the service got, the fixes raised through the static
 * LocationChanged event, and the captured log. Clock and player advance together, so waits of
 * whole seconds can be counted in frames.
 */
#include "sensing/gps.h"

#include "platform/engine/engine.h"

#include <gtest/gtest.h>

#include <vector>

namespace garden {
namespace {

using devices::LocationStatus;

// A location service whose status the test sets; it counts reads of the fix.
class ScriptedLocation : public devices::LocationService
{
public:
    void Start(float accuracy, float distance) override
    {
        starts.push_back({accuracy, distance});
        // The outcome of a start is chosen through startStatus before the component is added;
        // Set() changes the status later, in mid-run.
        _status = startStatus;
    }
    void Stop() override
    {
        ++stops;
        _status = LocationStatus::Stopped;
    }
    LocationStatus status() const override { return _status; }
    devices::LocationFix lastFix() const override
    {
        ++reads;
        return fix;
    }
    void Set(LocationStatus status) { _status = status; }

    std::vector<std::pair<float, float>> starts;
    int stops = 0;
    // Mutable because lastFix() is const and still has to count its calls.
    mutable int reads = 0;
    LocationStatus startStatus = LocationStatus::Initializing;
    devices::LocationFix fix{38.076f, 23.814f, 150, 4, 1'700'000'000.25};

private:
    LocationStatus _status = LocationStatus::Stopped;
};

struct Raised
{
    float latitude, longitude, altitude, accuracy;
    double timestamp;
};

class GpsTest : public ::testing::Test
{
protected:
    static constexpr double kFrame = 1.0 / 60;

    GpsTest()
    {
        player.Provide<devices::LocationService>(&service);
        object = player.CreateObject("Explorer");
    }
    // LocationChanged is static and outlives the fixture, while the handler captures `this`. Left
    // subscribed, it would be called on a destroyed fixture by a later test.
    ~GpsTest() override { GPS::LocationChanged.RemoveAll(this); }

    GPS* AddGps() { return object->AddComponent<GPS>(); }
    void Subscribe()
    {
        GPS::LocationChanged.Add(
            [this](float lat, float lon, float alt, float acc, double t) {
                raised.push_back({lat, lon, alt, acc, t});
            },
            this);
    }
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            // The clock moves before the frame runs, so the frame already sees the new time.
            clock.Advance(kFrame);
            player.Step(kFrame);
        }
    }
    // Frames until `seconds` of real time have passed.
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds / kFrame + 0.5)); }

    engine::CaptureLog log;
    engine::ManualClock clock;
    engine::Player player{{}, &clock};
    ScriptedLocation service;
    engine::GameObject* object = nullptr;
    std::vector<Raised> raised;
};

TEST_F(GpsTest, StartsTheServiceAndPublishesEveryFrameWhileRunning)
{
    Subscribe();
    AddGps();
    Step();
    ASSERT_EQ(service.starts.size(), 1u);
    EXPECT_FLOAT_EQ(service.starts[0].first, 0.1f);
    EXPECT_FLOAT_EQ(service.starts[0].second, 0.1f);
    // One dot is logged as each one-second wait begins, so the first frame already shows one.
    EXPECT_EQ(log.Count("."), 1);
    EXPECT_TRUE(raised.empty()) << "nothing is published while initializing";

    service.Set(LocationStatus::Running);
    StepSeconds(1);  // the task sees the service running after its wait and ends quietly
    // Drops the fixes raised during that second, so that the next two frames are counted alone.
    raised.clear();
    Step(2);
    ASSERT_EQ(raised.size(), 2u) << "the same fix on two frames is raised twice";
    EXPECT_EQ(raised[0].timestamp, raised[1].timestamp);
    EXPECT_FLOAT_EQ(raised[0].latitude, 38.076f);
    EXPECT_FLOAT_EQ(raised[0].longitude, 23.814f);
    EXPECT_FLOAT_EQ(raised[0].altitude, 150);
    EXPECT_FLOAT_EQ(raised[0].accuracy, 4);
    EXPECT_FALSE(log.Has("Timed out"));
    EXPECT_EQ(log.CountContaining("Unable to determine"), 0);
}

TEST_F(GpsTest, WithoutSubscriberNothingIsReadOrRaised)
{
    service.startStatus = LocationStatus::Running;
    AddGps();
    Step(5);
    // Five frames with a running service and no reads: the fix is fetched only when somebody
    // listens. The single read after Subscribe() belongs to the one frame stepped there.
    EXPECT_EQ(service.reads, 0);
    Subscribe();
    Step();
    EXPECT_EQ(service.reads, 1);
    EXPECT_EQ(raised.size(), 1u);
}

TEST_F(GpsTest, RunningDuringTheLastWaitTimesOutYetPublishesFromTheNextFrame)
{
    Subscribe();
    AddGps();
    StepSeconds(14.5);  // inside the fifteenth wait
    // 14.5 s are 870 frames; the waits began at seconds 0 to 14, which makes 15 dots.
    EXPECT_EQ(log.Count("."), 15);
    service.Set(LocationStatus::Running);
    StepSeconds(1);
    // The timeout follows from the waits being used up, even though the service is running by
    // then.
    EXPECT_EQ(log.Count("Timed out"), 1) << log.Dump();
    EXPECT_FALSE(raised.empty()) << "publishing tests the status every frame";
}

TEST_F(GpsTest, StillInitializingAfterFifteenSecondsTimesOut)
{
    AddGps();
    // 14.9 s are 894 frames and the next 0.2 s are 12 more, so the second step crosses frame 900,
    // where the fifteenth wait ends.
    StepSeconds(14.9);
    EXPECT_FALSE(log.Has("Timed out"));
    StepSeconds(0.2);
    EXPECT_EQ(log.Count("."), 15);
    EXPECT_EQ(log.Count("Timed out"), 1);
    StepSeconds(5);
    EXPECT_EQ(log.Count("."), 15) << "nothing is retried";
}

TEST_F(GpsTest, FailedServiceIsReportedWithItsStatusAndNothingIsPublished)
{
    Subscribe();
    service.startStatus = LocationStatus::Failed;
    AddGps();
    Step(3);
    EXPECT_EQ(log.Count("Unable to determine device location. Failed with status Failed"), 1) << log.Dump();
    // No dot means that a service which has failed at once is not waited for.
    EXPECT_EQ(log.Count("."), 0);
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(service.reads, 0);
}

TEST_F(GpsTest, DisablingStopsTheServiceAndReenablingDoesNotStartItAgain)
{
    service.startStatus = LocationStatus::Running;
    GPS* gps = AddGps();
    Step();
    gps->SetEnabled(false);
    // Checked without a step in between: disabling stops the service immediately, not in the next
    // frame.
    EXPECT_EQ(service.stops, 1);
    EXPECT_EQ(log.Count("Just stopped on purpose!"), 1);
    gps->SetEnabled(true);
    Step(3);
    EXPECT_EQ(service.starts.size(), 1u);
}

TEST_F(GpsTest, WithoutLocationServiceItWarnsOnceAndDoesNothing)
{
    // A second player without a location service, on the same clock. Its second frame shows that
    // the warning is not repeated per frame.
    engine::Player bare{{}, &clock};
    bare.CreateObject("Explorer")->AddComponent<GPS>();
    bare.Step(kFrame);
    bare.Step(kFrame);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "GPS: no location service"), 1);
}

}  // namespace
}  // namespace garden
