/*
 * Judges whether the program can work in this session. The probe goes from cheap to costly: Qt's
 * platform name first, then a connection of its own to the X server, then the three extensions,
 * and the first failure supplies the text shown for it. SessionInfo::system() hands the probe to a
 * single shared object.
 */
#include "platform/ProbedSessionInfo.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

namespace quorvane {

namespace {

SessionVerdict lookAtSession()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {false, QStringLiteral("Quorvane needs an X11 session: under Wayland it cannot watch the keyboard or "
                                      "paste into other applications.")};
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return {false, QStringLiteral("Quorvane could not connect to the X server.")};
    int a, b, c, d;
    int major = XkbMajorVersion, minor = XkbMinorVersion;
    const bool xtest = XTestQueryExtension(dpy, &a, &b, &c, &d);
    const bool xfixes = XFixesQueryExtension(dpy, &a, &b);
    // Both numbers go in as the version built against and come back as the server's, so they must
    // be set beforehand.
    const bool xkb = XkbQueryExtension(dpy, &a, &b, &c, &major, &minor);
    XCloseDisplay(dpy);
    if (xtest && xfixes && xkb)
        return {true, QString()};
    return {false, QStringLiteral("The X server lacks the XTEST, XFIXES or XKB extension that Quorvane needs.")};
}

} // namespace

SessionInfo& SessionInfo::system()
{
    // Built on the first call, and given the function itself, not its verdict.
    static ProbedSessionInfo info(lookAtSession);
    return info;
}

} // namespace quorvane
