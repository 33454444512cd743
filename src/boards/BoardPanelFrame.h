#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

namespace quorvane {

class UserDefaults;

// The eight places the board panel is resized from.
enum class ResizeEdge { top, bottom, left, right, topLeft, topRight, bottomLeft, bottomRight };

// Where the board panel opens, how it is remembered, and how its own
// handles move its edges. Plain rectangle arithmetic in the desktop's
// coordinates (origin top-left, y growing downwards), so every rule is
// checked without a window.
namespace BoardPanelFrame {

// The settings key of the remembered frame: {"x", "y", "w", "h"} as numbers.
inline const QString settingsKey = QStringLiteral("boardOverlayFrame");

// The panel is never resized below this by its handles.
inline constexpr QSize minimumSize{510, 300};
// A new panel's size when nothing is remembered. As wide as the minimum,
// so the header's controls fit from the first opening.
inline constexpr QSize defaultSize{510, 540};
// Distance of a new panel's top-right corner from the work area's.
inline constexpr int defaultMargin = 20;

// The remembered frame when it still touches one of `screens` (their
// usable areas), moved and, where it is larger, cut down so that it lies
// wholly on the one it overlaps most: a panel whose header buttons lie off
// screen could not be used or moved back. It is never held to the minimum.
// A frame on no screen gives the default size in the top-right corner of
// `workArea` (a 1440 x 900 area at the origin when there is none). A
// record that is not a map of four numbers is ignored.
QRect initialFrame(const UserDefaults& defaults, const QList<QRect>& screens, const std::optional<QRect>& workArea);

// Stores the frame; none stores nothing.
void saveFrame(UserDefaults& defaults, const std::optional<QRect>& frame);

// The frame after dragging the handle of `edge` by `delta` from where the
// press began (`start`): the opposite edge stays where it was and each
// dimension stops at `minimum`; there is no maximum.
QRect resized(ResizeEdge edge, const QRect& start, const QPoint& delta, const QSize& minimum = minimumSize);

// The height that shows `itemCount` rows with the header, search and add
// row: 52 per item plus 116, at most 85 % of `workAreaHeight` (765 when
// unknown).
int heightToFit(int itemCount, std::optional<int> workAreaHeight);
// The frame grown downwards to that height with its top edge fixed; none
// when the panel is already as high: it only grows, it never shrinks.
std::optional<QRect> grownToFit(const QRect& frame, int itemCount, std::optional<int> workAreaHeight);

} // namespace BoardPanelFrame

} // namespace quorvane
