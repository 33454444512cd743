/*
 * Answers what system, machine and keyboard layout the program runs on. The first two are passed
 * on from SystemInfo; the layout is worked out by reading a root window property and the active
 * XKB group over a display connection opened and closed within the call. Any step that fails
 * leaves the layout empty.
 */
#include "platform/x11/X11MachineFacts.h"

#include "platform/SystemInfo.h"
#include "platform/x11/X11ErrorTrap.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QList>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace quorvane {

QString X11MachineFacts::operatingSystem()
{
    return SystemInfo::operatingSystem();
}

QString X11MachineFacts::hardwareModel()
{
    return SystemInfo::hardwareModel();
}

// The variant list may be shorter than the layout list: "us,de" with no variants and group 1 gives
// "de". A group past the end, or an empty name, gives nothing.
std::optional<QString> X11MachineFacts::layoutOfGroup(const QString& layouts, const QString& variants, int group)
{
    const QStringList names = layouts.split(QLatin1Char(','));
    if (group < 0 || group >= names.size() || names.at(group).trimmed().isEmpty())
        return std::nullopt;
    const QStringList kinds = variants.split(QLatin1Char(','));
    const QString variant = group < kinds.size() ? kinds.at(group).trimmed() : QString();
    const QString name = names.at(group).trimmed();
    return variant.isEmpty() ? name : name + QLatin1Char('(') + variant + QLatin1Char(')');
}

std::optional<QString> X11MachineFacts::keyboardLayout()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    X11ErrorTrap::installHandler();
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return std::nullopt;
    std::optional<QString> layout;
    {
        // The inner block ends the trap before its display is closed.
        X11ErrorTrap trap(display);
        // Rules, model, layouts, variants, options: NUL-separated strings.
        const Atom names = XInternAtom(display, "_XKB_RULES_NAMES", True);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The atom is None when nobody has created it on this server. The length counts 32-bit
        // units, so up to 4096 bytes are read.
        if (names != None
            && XGetWindowProperty(display, DefaultRootWindow(display), names, 0, 1024, False, XA_STRING, &type,
                                  &format, &count, &after, &data) == Success
            && data && format == 8) {
            const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char*>(data), int(count)).split('\0');
            XkbStateRec state{};
            // Falls back to the first layout when the group cannot be read.
            const int group = XkbGetState(display, XkbUseCoreKbd, &state) == Success ? state.group : 0;
            if (parts.size() > 2)
                layout = layoutOfGroup(QString::fromUtf8(parts.at(2)),
                                       parts.size() > 3 ? QString::fromUtf8(parts.at(3)) : QString(), group);
        }
        if (data)
            XFree(data);
        trap.sync();
    }
    XCloseDisplay(display);
    return layout;
}

} // namespace quorvane
