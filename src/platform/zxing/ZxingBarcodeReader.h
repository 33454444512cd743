#pragma once

#include "platform/BarcodeReader.h"

namespace quorvane {

// Barcode reading with zxing-cpp: every symbology it knows, the picture
// also tried turned by 90 degrees and with the harder search, several codes
// per picture.
class ZxingBarcodeReader : public BarcodeReader {
public:
    QStringList decode(const QImage& image) override;
};

} // namespace quorvane
