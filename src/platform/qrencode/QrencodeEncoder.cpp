#include "platform/qrencode/QrencodeEncoder.h"

#include <qrencode.h>

#include <memory>

namespace quorvane {

QImage QrencodeEncoder::encode(const QByteArray& data)
{
    // Version 0: the smallest symbol the data fits in. Bytes as they are
    // (8-bit mode), so that any text survives the trip.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char*>(data.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || code->width <= 0)
        return {};

    const int side = code->width + 2 * quietZone;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < code->width; ++y) {
        uchar* line = image.scanLine(y + quietZone);
        for (int x = 0; x < code->width; ++x)
            // The lowest bit of each module's byte says dark.
            if (code->data[y * code->width + x] & 1)
                line[x + quietZone] = 0;
    }
    return image;
}

} // namespace quorvane
