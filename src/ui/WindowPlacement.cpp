#include "ui/WindowPlacement.h"

#include "ui/WorkScreen.h"

#include <QScreen>
#include <QWidget>

namespace quorvane {

void presentCentredOnPointerScreen(QWidget* window)
{
    // No window to follow: the pointer's screen, else the primary one.
    if (QScreen* screen = WorkScreen::of(QRect()))
        window->move(WorkScreen::centred(QRect(QPoint(), window->size()), screen->availableGeometry()).topLeft());
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace quorvane
