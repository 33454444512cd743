#pragma once

#include <QImage>
#include <QString>

namespace quorvane {

class QRCodeEncoder;

// The picture "Generate QR Code" makes of a text.
class QRCodeMaker {
public:
    // Each module of the code becomes a square of this many pixels.
    static constexpr int moduleSide = 10;

    explicit QRCodeMaker(QRCodeEncoder& encoder);

    // The code of the text trimmed of blanks and line breaks, as UTF-8,
    // at the medium error-correction level, with its quiet zone, each
    // module `moduleSide` pixels wide. Null when there is nothing to encode
    // or it does not fit into a QR code.
    QImage make(const QString& text) const;

    static QString failedMessage() { return QStringLiteral("Couldn't generate QR code"); }

private:
    QRCodeEncoder& m_encoder;
};

} // namespace quorvane
