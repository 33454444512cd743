#pragma once

#include <QIcon>
#include <QString>

#include <optional>

namespace quorvane {

// The tray icon's picture and tooltip. While another program has held the
// keyboard for a minute, an orange warning triangle sits on the icon's top
// left corner and the tooltip says what to do about it.
class StatusIcon {
public:
    static QIcon icon(bool keyboardBlocked);
    // The program's name while nothing is wrong, as a tray entry should show.
    static QString toolTip(bool keyboardBlocked, const std::optional<QString>& holder);

    // `base` with the warning triangle drawn on, at every size a tray asks for.
    static QIcon withWarningBadge(const QIcon& base);
    // The badge covers this share of the icon's width and height.
    static constexpr double badgeShare = 0.6;
};

} // namespace quorvane
