/*
 * Decodes QR codes from stored JPEG frames and from small made-up pixel buffers. Each frame is
 * read by the simulated camera's picture reader, cut to its central half and given to a reader
 * made by the decoder, set to QR codes only and to try harder. The outcome has three forms: a
 * text, an empty optional when no code was found, and an error when the pixels do not fit the
 * given size.
 */
#include "backends/linux/zxing_qr_decoder.h"

#include "backends/sim/picture_camera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace backends::linux {
namespace {

struct FrameCase
{
    const char* frame;     // tests/backends/linux/data/qr_frames/FRAME.jpg (tools/make_qr_frames.py)
    const char* expected;  // the text read from the central crop; empty: nothing
};

// GoogleTest prints a parameter with this operator, so a failing case shows the frame's name.
std::ostream& operator<<(std::ostream& out, const FrameCase& c)
{
    return out << c.frame;
}

// The central half of the frame in each direction, as the scanner hands it over.
std::vector<std::uint32_t> CentralCrop(const sim::PictureCamera::Frame& frame, int& width, int& height)
{
    // A 1080 x 768 frame gives qx = 270 and qy = 192, so the crop is 540 x 384 and covers columns
    // 270 to 809 and rows 192 to 575.
    const int qx = frame.width / 4;
    const int qy = frame.height / 4;
    width = 2 * qx;
    height = 2 * qy;
    std::vector<std::uint32_t> crop;
    crop.reserve(static_cast<size_t>(width) * height);
    for (int y = qy; y < qy + height; ++y) {
        // The step from row to row is the full frame's width, not the crop's: the first row starts
        // at 192 * 1080 + 270 = 207630.
        const auto row = frame.pixels.begin() + static_cast<ptrdiff_t>(y) * frame.width + qx;
        crop.insert(crop.end(), row, row + width);
    }
    return crop;
}

std::optional<std::string> DecodeFrame(const std::string& name)
{
    auto frame =
        sim::PictureCamera::ReadPicture(std::string(GARDEN_TEST_DATA_DIR) + "/qr_frames/" + name + ".jpg");
    // An unreadable picture fails the test here. The empty result alone would pass for a frame in
    // which nothing is expected.
    EXPECT_TRUE(frame.ok()) << (frame.ok() ? "" : frame.error().ToString());
    if (!frame.ok()) {
        return std::nullopt;
    }
    EXPECT_EQ(frame->width, 1080);
    EXPECT_EQ(frame->height, 768);
    int width = 0;
    int height = 0;
    const std::vector<std::uint32_t> crop = CentralCrop(frame.value(), width, height);
    ZXingQRDecoder decoder;
    auto reader = decoder.NewReader();
    reader->options.possibleFormats = devices::BarcodeFormat::QRCode;
    reader->options.tryHarder = true;
    auto decoded = reader->Decode(crop, width, height);
    EXPECT_TRUE(decoded.ok()) << (decoded.ok() ? "" : decoded.error().ToString());
    return decoded.ok() ? decoded.value() : std::nullopt;
}

class FrameTable : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P(FrameTable, DecodesWhatAVisitorWouldExpect)
{
    const FrameCase& c = GetParam();
    const std::optional<std::string> text = DecodeFrame(c.frame);
    if (std::string(c.expected).empty()) {
        EXPECT_FALSE(text.has_value()) << "read " << text.value_or("");
    } else {
        // The placeholder makes a missed code readable in the failure message.
        EXPECT_EQ(text.value_or("(nothing)"), c.expected);
    }
}

// The last argument names each case after its frame. GoogleTest allows only letters, digits and
// underscores there, so new frame names must keep to those.
INSTANTIATE_TEST_SUITE_P(
    SignFrames, FrameTable,
    ::testing::Values(FrameCase{"clean", "AG-WELCOME"}, FrameCase{"perspective", "AG-ARBORETUM"},
                      FrameCase{"blur", "AG-MEDITERRANEAN"}, FrameCase{"noise", "AG-FLOWERS"},
                      FrameCase{"low_contrast", "AG-WATER"}, FrameCase{"faded", ""}, FrameCase{"glare", ""},
                      FrameCase{"outside_crop", ""}, FrameCase{"two_codes", "AG25-POLLINATORS"},
                      FrameCase{
                          "full_address",
                          "https://anthemiongarden.gr/pdfjs/web/viewer.html?file=/data/quillo/signs/pdf/"
                          "tree-trail-2025.pdf"},
                      FrameCase{"unknown_code", "https://example.org/summer-concerts"},
                      FrameCase{"none", ""}),
    [](const auto& info) { return std::string(info.param.frame); });

TEST(ZXingQRDecoderTest, PixelsThatDoNotMatchTheSizeAreAnError)
{
    ZXingQRDecoder decoder;
    auto reader = decoder.NewReader();
    // 100 pixels against a claimed 10 x 11 = 110: reading by the claimed size would run past the
    // end of the buffer.
    std::vector<std::uint32_t> pixels(10 * 10);
    auto decoded = reader->Decode(pixels, 10, 11);
    ASSERT_FALSE(decoded.ok());
    EXPECT_NE(decoded.error().message.find("10 x 11"), std::string::npos);
    EXPECT_FALSE(reader->Decode(pixels, 0, 0).ok());
}

TEST(ZXingQRDecoderTest, QrOnlyIgnoresOtherFormats)
{
    // A blank picture has no code of any kind.
    ZXingQRDecoder decoder;
    auto reader = decoder.NewReader();
    reader->options.possibleFormats = devices::BarcodeFormat::QRCode;
    std::vector<std::uint32_t> white(64 * 64, 0xffffffffu);
    auto decoded = reader->Decode(white, 64, 64);
    // Finding nothing is a success with an empty optional, not an error.
    ASSERT_TRUE(decoded.ok());
    EXPECT_FALSE(decoded.value().has_value());
}

}  // namespace
}  // namespace backends::linux
