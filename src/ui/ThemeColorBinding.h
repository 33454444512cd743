#pragma once

#include <QColor>
#include <QPalette>

#include <functional>

class QWidget;

namespace quorvane {

// Gives a widget's palette role a colour token that follows the
// appearance: set now and again whenever it turns light or dark. A style
// sheet on the widget or around it puts back, each time it is applied, the
// palette the widget had when the sheet first styled it, and fixes the
// rest of the palette as it was then; the role is set again after that too.
void bindThemeColor(QWidget* widget, std::function<QColor()> color, QPalette::ColorRole role = QPalette::WindowText);

// The text and placeholder colours of a text field that a style sheet of
// its own draws (a transparent one over a painted well, say): without the
// binding, its text keeps the appearance it was first shown in.
void bindFieldTextColors(QWidget* field);

} // namespace quorvane
