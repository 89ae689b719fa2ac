/*
 * Drives SimLocation with a clock given as a lambda, so each test decides the time a fix is
 * stamped with, and reads the outcome back through status() and lastFix().
 */
#include "backends/sim/sim_location.h"

#include <gtest/gtest.h>

namespace backends::sim {
namespace {

using devices::LocationStatus;

// The simulated service: initializing until a fix, stamps that never repeat, failure modes.
TEST(SimLocationTest, RunsFromTheFirstFixWithStampsThatNeverRepeat)
{
    double now = 1'700'000'000.5;
    SimLocation sim([&] { return now; });
    EXPECT_EQ(sim.status(), LocationStatus::Stopped);
    sim.Start(0.1f, 0.1f);
    EXPECT_EQ(sim.status(), LocationStatus::Initializing);
    sim.Feed(38.076f, 23.814f);
    EXPECT_EQ(sim.status(), LocationStatus::Running);
    EXPECT_EQ(sim.lastFix().timestamp, now);
    EXPECT_FLOAT_EQ(sim.lastFix().horizontalAccuracy, SimLocation::kDefaultAccuracy);
    sim.Feed(38.075f, 23.815f, 2);  // the clock did not move
    // The clock still reads the same, so a stamp copied from it would equal the first one; the
    // second has to be pushed past it.
    EXPECT_GT(sim.lastFix().timestamp, now);
    EXPECT_FLOAT_EQ(sim.lastFix().latitude, 38.075f);
    EXPECT_FLOAT_EQ(sim.lastFix().horizontalAccuracy, 2);
    sim.Stop();
    EXPECT_EQ(sim.status(), LocationStatus::Stopped);
}

TEST(SimLocationTest, CanFailOrStayInitializing)
{
    SimLocation sim([] { return 1.0; });
    sim.SetMode(SimLocation::Mode::Fail);
    sim.Start(0.1f, 0.1f);
    sim.Feed(38.076f, 23.814f);
    EXPECT_EQ(sim.status(), LocationStatus::Failed);
    sim.SetMode(SimLocation::Mode::StayInitializing);
    EXPECT_EQ(sim.status(), LocationStatus::Initializing);
    // No Start() or Feed() follows the mode changes: the fix fed while failing still counts, so
    // Normal goes straight to Running.
    sim.SetMode(SimLocation::Mode::Normal);
    EXPECT_EQ(sim.status(), LocationStatus::Running);
}

}  // namespace
}  // namespace backends::sim
