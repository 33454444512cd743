#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace quorvane {

// Where the first-use hint goes: centred under the tray icon, 6 pixels
// below it, or above it when the icon sits in the lower half of its screen
// (a panel at the bottom); without a known icon, in the top-right corner
// of the screen's free area. It always stays inside that area.
class HintPlacement {
public:
    static constexpr int gap = 6;
    static constexpr int cornerRight = 16;
    static constexpr int cornerTop = 8;

    // The hint's top-left corner. `screen` is the full geometry of the
    // screen the hint goes to, `available` its free area (without panels).
    static QPoint topLeft(const std::optional<QRect>& anchor, const QRect& screen, const QRect& available,
                          const QSize& hint);
};

} // namespace quorvane
