#pragma once

#include <QColor>
#include <QPalette>

#include <functional>

class QWidget;

namespace quorvane {

// Gives a widget's palette role a colour token that follows the
// appearance: set now and again whenever it turns light or dark.
void bindThemeColor(QWidget* widget, std::function<QColor()> color, QPalette::ColorRole role = QPalette::WindowText);

} // namespace quorvane
