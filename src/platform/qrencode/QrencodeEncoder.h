#pragma once

#include "platform/QRCodeEncoder.h"

namespace quorvane {

// QR codes drawn with libqrencode, the payload as 8-bit bytes.
class QrencodeEncoder : public QRCodeEncoder {
public:
    // The blank border the readers need, in modules.
    static constexpr int quietZone = 4;

    QImage encode(const QByteArray& data) override;
};

} // namespace quorvane
