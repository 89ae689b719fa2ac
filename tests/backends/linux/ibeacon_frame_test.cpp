/*
 * Feeds hand-made advertisement bytes to the iBeacon parsers and checks the decoded fields or the
 * refusal. One good frame, `kFrame`, is the base for the rest: tests copy it and alter single
 * bytes or its length, so a refusal can be traced to that one change. The last test puts the
 * company number in front and goes through the parser for the whole manufacturer field.
 */
#include "backends/linux/ibeacon_frame.h"

#include <gtest/gtest.h>

#include <vector>

using namespace backends::ble;

namespace {

// A real frame: the garden's UUID, major 1, minor 3, measured power -59 (0xC5).
const std::vector<std::uint8_t> kFrame = {0x02, 0x15, 0xe2, 0xc5, 0x6d, 0xb5, 0xdf, 0xfb,
                                          0x48, 0xd2, 0xb0, 0x60, 0xd0, 0xf5, 0xa7, 0x10,
                                          0x96, 0xe0, 0x00, 0x01, 0x00, 0x03, 0xc5};

// Takes the vector by value, so the shared `kFrame` stays as it is; `at` must lie within it.
std::vector<std::uint8_t> With(std::vector<std::uint8_t> bytes, size_t at, std::uint8_t value)
{
    bytes[at] = value;
    return bytes;
}

TEST(IBeaconFrameTest, ReadsAGoodFrame)
{
    auto frame = ParseIBeaconFrame(kAppleCompany, kFrame);
    ASSERT_TRUE(frame);
    EXPECT_EQ(devices::BeaconUuidText(frame->uuid), "e2c56db5-dffb-48d2-b060-d0f5a71096e0");
    EXPECT_EQ(frame->major, 1);
    EXPECT_EQ(frame->minor, 3);
    // 0xC5 is 197 unsigned; as a signed byte it is 197 - 256 = -59.
    EXPECT_EQ(frame->power, -59);
}

TEST(IBeaconFrameTest, MajorAndMinorAreBigEndianAndPowerSigned)
{
    auto bytes = kFrame;
    // Bytes 0 and 1 are the header and 2 to 17 the UUID; major, minor and power follow. 0xfffe
    // also shows that major is unsigned, and swapped bytes would read 0xfeff.
    bytes[18] = 0xff;
    bytes[19] = 0xfe;
    bytes[20] = 0x12;
    bytes[21] = 0x34;
    bytes[22] = 0x7f;
    auto frame = ParseIBeaconFrame(kAppleCompany, bytes);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->major, 0xfffe);
    EXPECT_EQ(frame->minor, 0x1234);
    EXPECT_EQ(frame->power, 127);
}

struct BadFrame
{
    // Becomes part of the test's name, so it must be unique in the list and hold only letters,
    // digits or underscores.
    const char* name;
    std::uint16_t company;
    std::vector<std::uint8_t> data;
};
// GoogleTest finds this by argument type and prints the name in place of the struct's raw bytes.
void PrintTo(const BadFrame& c, std::ostream* out)
{
    *out << c.name;
}

class IBeaconFrameRejects : public ::testing::TestWithParam<BadFrame>
{
};

TEST_P(IBeaconFrameRejects, Nothing)
{
    EXPECT_FALSE(ParseIBeaconFrame(GetParam().company, GetParam().data));
}

INSTANTIATE_TEST_SUITE_P(Frames, IBeaconFrameRejects,
                         ::testing::Values(BadFrame{"OtherCompany", 0x0059, kFrame},
                                           BadFrame{"WrongType", kAppleCompany, With(kFrame, 0, 0x12)},
                                           BadFrame{"WrongLength", kAppleCompany, With(kFrame, 1, 0x14)},
                                           BadFrame{
                                               "Truncated", kAppleCompany,
                                               std::vector<std::uint8_t>(kFrame.begin(), kFrame.end() - 1)},
                                           BadFrame{"OnlyTheHeader", kAppleCompany, {0x02, 0x15}},
                                           BadFrame{"Empty", kAppleCompany, {}},
                                           BadFrame{"OverLong", kAppleCompany,
                                                    [] {
                                                        // 24 bytes where a frame has 23: trailing data is
                                                        // refused, not ignored.
                                                        auto bytes = kFrame;
                                                        bytes.push_back(0x00);
                                                        return bytes;
                                                    }()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IBeaconFrameTest, WholeManufacturerFieldStartsWithTheCompanyLittleEndian)
{
    std::vector<std::uint8_t> field = {0x4c, 0x00};
    field.insert(field.end(), kFrame.begin(), kFrame.end());
    EXPECT_TRUE(ParseManufacturerData(field));
    // Swapped, the same two bytes read as company 0x4c00.
    field[0] = 0x00;
    field[1] = 0x4c;
    EXPECT_FALSE(ParseManufacturerData(field));
    // One byte is too short to hold even the company number.
    EXPECT_FALSE(ParseManufacturerData(std::vector<std::uint8_t>{0x4c}));
}

}  // namespace
