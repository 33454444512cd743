#pragma once

#include <QIcon>
#include <QString>

namespace quorvane {

// The program's logo: a white clipboard with its history lines on a blue
// tile. The tray, the frame of every window and the desktop's menu entry
// show it; the menu entry reads the same file, installed as "quorvane".
class AppIcon {
public:
    static QString resourcePath();
    // A null icon only when the resources are missing.
    static QIcon icon();
};

} // namespace quorvane
