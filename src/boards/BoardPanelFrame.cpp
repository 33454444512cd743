/*
 * Computes the board panel's rectangle at each stage: read back from the settings or placed
 * afresh, dragged by an edge, grown to its rows, and stored again. initialFrame() takes what
 * saveFrame() wrote only after storedFrame() and number() have checked it, then fits it to a
 * screen. resized() and grownToFit() return a new frame and leave storing it to the caller.
 */
#include "boards/BoardPanelFrame.h"

#include "platform/UserDefaults.h"

#include <QVariantMap>
#include <algorithm>
#include <cmath>

namespace quorvane::BoardPanelFrame {

namespace {

std::optional<double> number(const QVariantMap& map, const char* key)
{
    const auto it = map.constFind(QString::fromLatin1(key));
    if (it == map.constEnd())
        return std::nullopt;
    const int type = it->typeId();
    if (type != QMetaType::Double && type != QMetaType::LongLong && type != QMetaType::Int)
        return std::nullopt;
    const double value = it->toDouble();
    // Far beyond any screen: made an int it would wrap round, and the
    // rectangle's own sums could overflow.
    constexpr double farthest = 1 << 24;
    if (!std::isfinite(value) || std::abs(value) > farthest)
        return std::nullopt;
    return value;
}

std::optional<QRect> storedFrame(const UserDefaults& defaults)
{
    const auto value = defaults.object(settingsKey);
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value->toMap();
    const auto x = number(map, "x");
    const auto y = number(map, "y");
    const auto w = number(map, "w");
    const auto h = number(map, "h");
    // One bad entry discards the whole record, since three good numbers make no frame.
    if (!x || !y || !w || !h || *w <= 0 || *h <= 0)
        return std::nullopt;
    return QRect(int(std::lround(*x)), int(std::lround(*y)), int(std::lround(*w)), int(std::lround(*h)));
}

// `frame` moved, and cut down where it is larger, to lie wholly on `screen`.
QRect onScreen(const QRect& frame, const QRect& screen)
{
    // The size is cut before the position is clamped, which keeps the upper bound from falling
    // below the lower one, where std::clamp is undefined. On a screen 1920 wide at 0, a frame at x
    // 1800 and 510 wide has the upper bound 1410 and moves there.
    const int width = std::min(frame.width(), screen.width());
    const int height = std::min(frame.height(), screen.height());
    const int x = std::clamp(frame.x(), screen.x(), screen.x() + screen.width() - width);
    const int y = std::clamp(frame.y(), screen.y(), screen.y() + screen.height() - height);
    return QRect(x, y, width, height);
}

} // namespace

QRect initialFrame(const UserDefaults& defaults, const QList<QRect>& screens, const std::optional<QRect>& workArea)
{
    if (const auto stored = storedFrame(defaults)) {
        std::optional<QRect> best;
        qint64 bestOverlap = 0;
        for (const QRect& screen : screens) {
            const QRect overlap = screen.intersected(*stored);
            const qint64 area = qint64(overlap.width()) * overlap.height();
            // Strictly larger, so of two screens with equal overlap the first in the list is kept.
            if (!overlap.isEmpty() && area > bestOverlap) {
                best = screen;
                bestOverlap = area;
            }
        }
        if (best)
            return onScreen(*stored, *best);
    }
    const QRect area = workArea.value_or(QRect(0, 0, 1440, 900));
    // x plus width, because QRect::right() is one less. In the 1440 x 900 fallback this gives
    // 1420, so the panel starts at x 910 and y 20.
    const int right = area.x() + area.width() - defaultMargin;
    return QRect(right - defaultSize.width(), area.y() + defaultMargin, defaultSize.width(), defaultSize.height());
}

void saveFrame(UserDefaults& defaults, const std::optional<QRect>& frame)
{
    if (!frame)
        return;
    defaults.set(settingsKey, QVariantMap{{QStringLiteral("x"), double(frame->x())},
                                          {QStringLiteral("y"), double(frame->y())},
                                          {QStringLiteral("w"), double(frame->width())},
                                          {QStringLiteral("h"), double(frame->height())}});
}

// A start smaller than the minimum jumps up to it in the dimension being dragged, even when the
// delta is zero.
QRect resized(ResizeEdge edge, const QRect& start, const QPoint& delta, const QSize& minimum)
{
    const bool left = edge == ResizeEdge::left || edge == ResizeEdge::topLeft || edge == ResizeEdge::bottomLeft;
    const bool right = edge == ResizeEdge::right || edge == ResizeEdge::topRight || edge == ResizeEdge::bottomRight;
    const bool top = edge == ResizeEdge::top || edge == ResizeEdge::topLeft || edge == ResizeEdge::topRight;
    const bool bottom = edge == ResizeEdge::bottom || edge == ResizeEdge::bottomLeft || edge == ResizeEdge::bottomRight;

    int x = start.x();
    int y = start.y();
    int width = start.width();
    int height = start.height();
    // The position follows from the width after the minimum is applied. From x 100 and width 600,
    // dragging the left edge 200 inwards gives width 510, not 400, and x 190, so the right edge
    // stays at 700.
    if (left) {
        width = std::max(minimum.width(), start.width() - delta.x());
        x = start.x() + start.width() - width; // the right edge stays
    } else if (right) {
        width = std::max(minimum.width(), start.width() + delta.x());
    }
    if (top) {
        height = std::max(minimum.height(), start.height() - delta.y());
        y = start.y() + start.height() - height; // the bottom edge stays
    } else if (bottom) {
        height = std::max(minimum.height(), start.height() + delta.y());
    }
    return QRect(x, y, width, height);
}

int heightToFit(int itemCount, std::optional<int> workAreaHeight)
{
    // Twelve rows need 740 and fit under the 765 used without a work area; thirteen need 792 and
    // are capped.
    const int target = std::max(0, itemCount) * 52 + 46 + 46 + 24;
    const int cap = workAreaHeight ? int(*workAreaHeight * 0.85) : 765;
    return std::min(target, cap);
}

std::optional<QRect> grownToFit(const QRect& frame, int itemCount, std::optional<int> workAreaHeight)
{
    const int height = heightToFit(itemCount, workAreaHeight);
    if (frame.height() >= height)
        return std::nullopt;
    return QRect(frame.x(), frame.y(), frame.width(), height);
}

} // namespace quorvane::BoardPanelFrame
