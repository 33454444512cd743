/*
 * Chooses a screen for a window and works out its place there. current() turns the front
 * application's report into a rectangle for of(), which asks holding() for the largest overlap and
 * falls back to the pointer's screen, then the primary one. holding() and centred() are plain
 * geometry and ask the system nothing.
 */
#include "ui/WorkScreen.h"

#include "platform/FrontApplication.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace quorvane::WorkScreen {

QScreen* current(FrontApplication* front)
{
    std::optional<FrontApp> active;
    if (front)
        active = front->frontmost();
    return of(active ? active->geometry : QRect());
}

QScreen* of(const QRect& window)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (!window.isEmpty()) {
        QList<QRect> native;
        for (const QScreen* screen : screens) {
            // A screen keeps its top-left corner in X pixels; its size is
            // scaled by the device pixel ratio.
            const QRect logical = screen->geometry();
            // 1280x800 at ratio 2 becomes 2560x1600. The order of `screens` is kept, so the index
            // found fits both lists.
            native.append(QRect(logical.topLeft(), logical.size() * screen->devicePixelRatio()));
        }
        if (const int at = holding(native, window); at >= 0)
            return screens.at(at);
    }
    if (QScreen* underPointer = QGuiApplication::screenAt(QCursor::pos()))
        return underPointer;
    return QGuiApplication::primaryScreen();
}

int holding(const QList<QRect>& screens, const QRect& window)
{
    int best = -1;
    qint64 bestArea = 0;
    for (int i = 0; i < screens.size(); ++i) {
        const QRect shared = screens.at(i).intersected(window);
        const qint64 area = qint64(shared.width()) * shared.height();
        if (!shared.isEmpty() && area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return best;
}

QRect centred(const QRect& frame, const QRect& area)
{
    QRect placed = frame;
    placed.moveCenter(area.center());
    // Larger than the area: its top-left corner stays on it.
    placed.moveLeft(std::max(area.left(), std::min(placed.left(), area.right() - placed.width() + 1)));
    // QRect's bottom() is top + height - 1, hence the + 1: an area from 0 to 799 lets a 200 high
    // frame start at 600 at most.
    placed.moveTop(std::max(area.top(), std::min(placed.top(), area.bottom() - placed.height() + 1)));
    return placed;
}

} // namespace quorvane::WorkScreen
