/*
 * Encodes the trimmed UTF-8 bytes of a text and enlarges the picture without smoothing, so 29 by
 * 29 modules become 290 by 290 pixels; empty input or a failed encoding gives a null image.
 */
#include "picker/actions/QRCodeMaker.h"

#include "platform/QRCodeEncoder.h"

namespace quorvane {

QRCodeMaker::QRCodeMaker(QRCodeEncoder& encoder) : m_encoder(encoder) {}

QImage QRCodeMaker::make(const QString& text) const
{
    const QByteArray bytes = text.trimmed().toUtf8();
    if (bytes.isEmpty())
        return {};
    const QImage modules = m_encoder.encode(bytes);
    if (modules.isNull())
        return {};
    // Sharp squares: every module a block of whole pixels.
    return modules.scaled(modules.size() * moduleSide, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace quorvane
