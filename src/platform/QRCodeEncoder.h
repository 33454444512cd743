#pragma once

#include <QByteArray>
#include <QImage>

namespace quorvane {

// Draws QR codes.
class QRCodeEncoder {
public:
    virtual ~QRCodeEncoder() = default;

    // The code of `data` at the medium error-correction level (about 15 %
    // of the code words recoverable), one pixel a module, dark on light,
    // with the quiet zone of four modules the readers need around it. Null
    // when the data does not fit into a QR code at that level.
    virtual QImage encode(const QByteArray& data) = 0;
};

} // namespace quorvane
