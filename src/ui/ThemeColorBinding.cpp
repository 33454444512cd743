#include "ui/ThemeColorBinding.h"

#include "ui/Theme.h"

#include <QWidget>

namespace quorvane {

void bindThemeColor(QWidget* widget, std::function<QColor()> color, QPalette::ColorRole role)
{
    const auto apply = [widget, color, role] {
        QPalette palette = widget->palette();
        palette.setColor(role, color());
        widget->setPalette(palette);
    };
    apply();
    QObject::connect(&Theme::shared(), &Theme::appearanceChanged, widget, apply);
}

} // namespace quorvane
