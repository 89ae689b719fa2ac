/*
 * Pins down the text forms, names and equality rules of the plain garden records, with no screen
 * or device involved. The beacon tests compare whole strings, so a changed label, order or
 * separator fails them. The photo tests derive resource names from file names, and the identity
 * tests cover equality together with its hash.
 */
#include "data/garden_records.h"

#include <gtest/gtest.h>

using namespace garden;

TEST(BeaconItem, ToStringPrintsEveryFieldInPlainDecimal)
{
    BeaconItem beacon;
    beacon.UUID = "e2c56db5-dffb-48d2-b060-d0f5a71096e0";
    beacon.Major = 1;
    beacon.Minor = -7;
    beacon.DistanceThreshold = 2.5f;
    beacon.iOSProximityThreshold = 2;
    beacon.RSSIValue = -63;
    beacon.AndroidSignalPower = -59;
    // A stream's default format would print this value as 1e-05; the expected text needs the plain
    // 0.00001.
    beacon.Distance = 0.00001f;
    beacon.iOSProximity = Proximity::Near;
    EXPECT_EQ(beacon.ToString(),
              "UUID: e2c56db5-dffb-48d2-b060-d0f5a71096e0, Major: 1, Minor: -7, DistanceThreshold: 2.5, "
              "iOSProximityThreshold: 2, -=> RSSIValue: -63, AndroidSignalPower: -59, Distance: 0.00001, "
              "iOSProximity: Near");
}

TEST(BeaconItem, ToStringOfAFreshReading)
{
    EXPECT_EQ(BeaconItem{}.ToString(),
              "UUID: , Major: 0, Minor: 0, DistanceThreshold: 0, iOSProximityThreshold: 0, -=> RSSIValue: 0, "
              "AndroidSignalPower: 0, Distance: 0, iOSProximity: Unknown");
}

TEST(BeaconItem, LargeDistancesHaveNoExponent)
{
    BeaconItem beacon;
    // The float nearest to 1e20 is exactly 100000002004087734272, hence the odd digits in the
    // expected text.
    beacon.Distance = 1e20f;
    EXPECT_NE(beacon.ToString().find("Distance: 100000002004087734272,"), std::string::npos)
        << beacon.ToString();
}

TEST(Proximity, NamesOfEveryClass)
{
    // The cast 9 matches no enumerator and must still give a name, the same one as Unknown.
    const std::pair<Proximity, const char*> cases[] = {{Proximity::Unknown, "Unknown"},
                                                       {Proximity::Immediate, "Immediate"},
                                                       {Proximity::Near, "Near"},
                                                       {Proximity::Far, "Far"},
                                                       {static_cast<Proximity>(9), "Unknown"}};
    for (const auto& [proximity, name] : cases) {
        EXPECT_STREQ(ProximityName(proximity), name);
    }
}

TEST(PhotoResources, StemUpToTheLastDot)
{
    struct Case
    {
        const char* photo;
        const char* resource;
        const char* thumbnail;
    };
    // Only the last dot ends the stem: old.rose.png keeps old.rose, a name without a dot stays
    // whole, and .jpg leaves an empty stem, so its thumbnail is just the folder and the suffix.
    const Case cases[] = {
        {"rose.jpg", "rose", "thumbs/rose_thumb"},
        {"old.rose.png", "old.rose", "thumbs/old.rose_thumb"},
        {"rose", "rose", "thumbs/rose_thumb"},
        {".jpg", "", "thumbs/_thumb"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PhotoResource(c.photo), c.resource) << c.photo;
        EXPECT_EQ(ThumbnailResource(c.photo), c.thumbnail) << c.photo;
    }
}

TEST(BeaconIdentity, EqualOnlyWhenAllThreePartsAre)
{
    const BeaconIdentity base("abc", 1, 2);
    EXPECT_EQ(base, BeaconIdentity("abc", 1, 2));
    // Equal identities must hash alike for use as keys in a hashed container. Unequal ones may
    // collide, so their hashes are not compared.
    EXPECT_EQ(BeaconIdentityHash()(base), BeaconIdentityHash()(BeaconIdentity("abc", 1, 2)));
    EXPECT_NE(base, BeaconIdentity("ABC", 1, 2));
    EXPECT_NE(base, BeaconIdentity("abc", 2, 1));
    EXPECT_NE(base, BeaconIdentity("abc", 1, 3));
}
