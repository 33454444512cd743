#pragma once

#include <QImage>
#include <QImageReader>
#include <QSize>

namespace quorvane {

// Reads the reader's picture at `size` (its stored size's orientation, as
// QImageReader::setScaledSize takes it): reduced while decoding where the
// format does that soundly, so a large picture never stays whole in
// memory. A one-bit picture (a black-and-white or two-colour PNG), which
// Qt's scaled read turns into noise, is decoded whole, at one bit a pixel,
// and scaled after. An invalid `size` reads the picture as it is.
QImage readScaled(QImageReader& reader, const QSize& size);

} // namespace quorvane
