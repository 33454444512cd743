#pragma once

#include <QWidget>

namespace quorvane {

// Whether to draw a control's focus ring: it has the keyboard, and the
// keyboard moved it there (as the platform styles decide).
inline bool showsFocusRing(const QWidget* widget)
{
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

} // namespace quorvane
