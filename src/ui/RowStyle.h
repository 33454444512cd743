#pragma once

#include "ui/StyledText.h"

#include <QColor>
#include <QFont>

namespace quorvane {

// The row views' one place where colour and font roles become the theme's
// colours and fonts of the appearance in use.
namespace RowStyle {

QColor color(ColorRole role);
QFont font(FontRole role);

} // namespace RowStyle

} // namespace quorvane
