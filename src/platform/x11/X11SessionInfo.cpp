#include "platform/SessionInfo.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

namespace quorvane {

namespace {

class X11SessionInfo : public SessionInfo {
public:
    bool isInputControlGranted() override
    {
        if (m_checked)
            return m_granted;
        m_checked = true;
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            m_reason = QStringLiteral("Quorvane needs an X11 session: under Wayland it cannot watch the keyboard or paste into other applications.");
            return m_granted = false;
        }
        Display* dpy = XOpenDisplay(nullptr);
        if (!dpy) {
            m_reason = QStringLiteral("Quorvane could not connect to the X server.");
            return m_granted = false;
        }
        int a, b, c, d;
        int major = XkbMajorVersion, minor = XkbMinorVersion;
        const bool xtest = XTestQueryExtension(dpy, &a, &b, &c, &d);
        const bool xfixes = XFixesQueryExtension(dpy, &a, &b);
        const bool xkb = XkbQueryExtension(dpy, &a, &b, &c, &major, &minor);
        XCloseDisplay(dpy);
        m_granted = xtest && xfixes && xkb;
        if (!m_granted)
            m_reason = QStringLiteral("The X server lacks the XTEST, XFIXES or XKB extension that Quorvane needs.");
        return m_granted;
    }

    QString explanation() override
    {
        isInputControlGranted();
        return m_reason;
    }

private:
    bool m_checked = false;
    bool m_granted = false;
    QString m_reason;
};

} // namespace

SessionInfo& SessionInfo::system()
{
    static X11SessionInfo info;
    return info;
}

} // namespace quorvane
