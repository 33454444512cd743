#pragma once

#include "picker/rows/StyledText.h"

#include <QColor>
#include <QFont>

namespace quorvane {

// The row views' one place where colour and font roles become the theme's
// colours and fonts of the appearance in use.
namespace RowStyle {

QColor color(ColorRole role);
QFont font(FontRole role);
// The monospaced font at a point size.
QFont monospace(qreal pointSize);
// A symbol given a point size, like text, in pixels of the screen in use.
qreal symbolPixels(qreal points);

} // namespace RowStyle

} // namespace quorvane
