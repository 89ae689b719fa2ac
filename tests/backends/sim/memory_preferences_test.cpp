/*
 * Checks an in-memory settings store that counts its flushes and the changes still waiting for
 * one.
 */
#include "backends/sim/memory_preferences.h"

#include <gtest/gtest.h>

TEST(MemoryPreferencesTest, ValuesWithDefaultsAndCountedFlushes)
{
    backends::sim::MemoryPreferences store;
    EXPECT_EQ(store.GetInt("Beacons", 1), 1);
    store.SetInt("Beacons", 0);
    // A stored 0 must win over the default.
    EXPECT_EQ(store.GetInt("Beacons", 1), 0);
    EXPECT_EQ(store.unflushed(), 1);
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(store.flushes(), 1);
    EXPECT_EQ(store.unflushed(), 0);
}
