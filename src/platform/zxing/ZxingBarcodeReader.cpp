#include "platform/zxing/ZxingBarcodeReader.h"

// text() returns UTF-8 rather than the wide string of older releases.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace quorvane {

QStringList ZxingBarcodeReader::decode(const QImage& source)
{
    if (source.isNull() || source.width() <= 0 || source.height() <= 0)
        return {};
    // The reader works on luminance; a grey copy also settles every byte
    // layout the picture may have.
    const QImage grey = source.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormats{}); // none named: every symbology
    hints.setTryHarder(true);
    hints.setTryRotate(true);

    QStringList payloads;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid())
            continue;
        const QString text = QString::fromStdString(result.text());
        if (!text.isEmpty())
            payloads.append(text);
    }
    return payloads;
}

} // namespace quorvane
