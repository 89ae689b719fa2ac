#pragma once

#include "platform/devices/device.h"
#include "platform/engine/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace devices {

enum class BarcodeFormat
{
    Any,
    QRCode
};

struct BarcodeReaderOptions
{
    BarcodeFormat possibleFormats = BarcodeFormat::Any;
    bool tryHarder = false;  // slower, finds codes that are small, turned or badly lit
};

// Reads barcodes out of pictures. Pixels are 32-bit RGBA values (bytes R, G, B, A in memory),
// rows top to bottom, `width` * `height` of them.
class BarcodeReader
{
public:
    virtual ~BarcodeReader() = default;
    BarcodeReaderOptions options;

    // The text of a code found in the picture, no value when there is none, or an error with a
    // message when the picture cannot be decoded at all (wrong size, a broken code).
    virtual engine::Result<std::optional<std::string>> Decode(std::span<const std::uint32_t> pixels,
                                                              int width, int height) = 0;
};

// Makes readers. Main thread only.
class QRDecoder : public Device
{
public:
    virtual ~QRDecoder() = default;
    virtual std::unique_ptr<BarcodeReader> NewReader() = 0;
};

}  // namespace devices
