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

// `image` scaled smoothly to `size`, its sides kept as `mode` says. Qt
// scales a picture of one bit or a palette a pixel in those pixels, which
// turns a two-colour picture into noise: such a picture is scaled in full
// colour (a large one first thinned at one bit a pixel, to a few times the
// size asked). Every smooth scaling of a decoded picture goes through here.
QImage scaledSmoothly(const QImage& image, const QSize& size, Qt::AspectRatioMode mode = Qt::IgnoreAspectRatio);

} // namespace quorvane
