/*
 * Reads a barcode's text out of 32-bit pixels with ZXing. Decode checks the size, turns the
 * reader's options into ZXing hints and scans once. The result has three outcomes: an error for a
 * bad size, an empty optional when no valid code was found, and otherwise the text.
 */
#include "backends/linux/zxing_qr_decoder.h"

#define ZX_USE_UTF8 1  // text() as UTF-8
#include <ZXing/ReadBarcode.h>

#include <fmt/format.h>

namespace backends::linux {
namespace {

class ZXingReader : public devices::BarcodeReader
{
public:
    engine::Result<std::optional<std::string>> Decode(std::span<const std::uint32_t> pixels, int width,
                                                      int height) override
    {
        // ZXing gets a bare pointer and trusts width and height, so a mismatch would read past the
        // span. The product is taken in size_t because a large picture could overflow int.
        if (width <= 0 || height <= 0 ||
            pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
            return engine::Error{
                fmt::format("{} pixels do not make a picture of {} x {}", pixels.size(), width, height), ""};
        }
        ZXing::DecodeHints hints;
        // An empty format set makes ZXing look for every format it knows.
        hints.setFormats(options.possibleFormats == devices::BarcodeFormat::QRCode
                             ? ZXing::BarcodeFormat::QRCode
                             : ZXing::BarcodeFormats{});
        hints.setTryHarder(options.tryHarder);
        hints.setTryRotate(options.tryHarder);
        // RGBA bytes in memory: red first, the fourth byte unused.
        const ZXing::ImageView view(reinterpret_cast<const std::uint8_t*>(pixels.data()), width, height,
                                    ZXing::ImageFormat::RGBX);
        const ZXing::Result result = ZXing::ReadBarcode(view, hints);
        if (!result.isValid()) {
            return std::optional<std::string>();
        }
        return std::optional<std::string>(result.text());
    }
};

}  // namespace

std::unique_ptr<devices::BarcodeReader> ZXingQRDecoder::NewReader()
{
    return std::make_unique<ZXingReader>();
}

}  // namespace backends::linux
