#include "ui/WindowPlacement.h"

#include "ui/KeyboardOwner.h"
#include "ui/WorkScreen.h"

#include <QScreen>
#include <QWidget>

namespace quorvane {

void presentCentredOnPointerScreen(QWidget* window, KeyboardOwner& keyboard)
{
    // No window to follow: the pointer's screen, else the primary one.
    if (QScreen* screen = WorkScreen::of(QRect()))
        window->move(WorkScreen::centred(QRect(QPoint(), window->size()), screen->availableGeometry()).topLeft());
    bringForward(window, keyboard);
}

void bringForward(QWidget* window, KeyboardOwner& keyboard)
{
    window->show();
    keyboard.take(window);
}

} // namespace quorvane
