#pragma once

#include "platform/devices/qr_decoder.h"

namespace backends::linux {

// QR and other barcodes read with zxing-cpp. A code that is seen but cannot be read (damaged,
// cut off) counts as no code; only pixels that do not match the size are an error.
class ZXingQRDecoder : public devices::QRDecoder
{
public:
    std::unique_ptr<devices::BarcodeReader> NewReader() override;
};

}  // namespace backends::linux
