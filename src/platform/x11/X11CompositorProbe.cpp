/*
 * Answers whether a compositing manager is running by asking the X server, over a private
 * connection kept for the object's life, who owns a selection interned at construction.
 */
#include "platform/x11/X11CompositorProbe.h"

#include "platform/x11/X11ErrorTrap.h"

#include <QByteArray>
#include <QGuiApplication>

#include <X11/Xlib.h>

namespace quorvane {

X11CompositorProbe::X11CompositorProbe()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    X11ErrorTrap::installHandler();
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        return;
    // On screen 0 this gives _NET_WM_CM_S0.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(m_display));
    m_selection = XInternAtom(m_display, name.constData(), False);
}

X11CompositorProbe::~X11CompositorProbe()
{
    if (m_display)
        XCloseDisplay(m_display);
}

bool X11CompositorProbe::isCompositing()
{
    if (!m_display)
        return false;
    // Asked at each use: a compositor may start or stop while we run.
    X11ErrorTrap trap(m_display);
    const Window owner = XGetSelectionOwner(m_display, m_selection);
    // An owner counts only if the query raised no error.
    return trap.sync() == 0 && owner != 0;
}

} // namespace quorvane
