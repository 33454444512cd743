#pragma once

#include <QList>
#include <QRect>

class QScreen;

namespace quorvane {

class FrontApplication;

// The screen the user works on, where a window opens that nothing else ties
// to a place: the screen holding most of the active window (another
// program's or ours), else the one under the pointer, else the primary
// screen. The picker, the settings, toasts, the queue badge, the board panel
// and its preview all open there.
namespace WorkScreen {

// The screen of the window `front` reports active now; none reported (or no
// `front`): the pointer's screen.
QScreen* current(FrontApplication* front);

// The screen holding most of `window`, a window's frame as the window
// system gives it (X pixels; empty when unknown); else the pointer's screen,
// else the primary one. Null only when there is no screen at all.
QScreen* of(const QRect& window);

// Which of `screens` holds the most of `window`; -1 when none holds any of
// it (or the window is unknown). Both in the same unit.
int holding(const QList<QRect>& screens, const QRect& window);

// `frame` moved to the middle of `area`, then pushed inside it where it fits:
// a window opened there is wholly on that screen.
QRect centred(const QRect& frame, const QRect& area);

} // namespace WorkScreen

} // namespace quorvane
