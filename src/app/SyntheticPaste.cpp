#include "app/SyntheticPaste.h"

#include "app/OwnTextFocus.h"
#include "platform/FrontApplication.h"
#include "platform/Pasteboard.h"
#include "store/DiagnosticLogger.h"

#include <QMetaObject>
#include <QWidget>

namespace quorvane {

SyntheticPaste::SyntheticPaste(GlobalKeyboard& keyboard, FrontApplication* frontApplication, Pasteboard* pasteboard)
    : m_keyboard(keyboard), m_frontApplication(frontApplication), m_pasteboard(pasteboard)
{
}

void SyntheticPaste::setBoardPanelWindow(QWidget* window) { m_boardPanel = window; }

PasteStroke SyntheticPaste::strokeForWindowClass(const QString& wmClass)
{
    // Class names as the programs set them in WM_CLASS.
    //
    // xterm and the rxvt family bind no key to the clipboard: their paste
    // key, Shift+Insert, pastes the PRIMARY selection.
    static const QStringList primaryPasters = {
        QStringLiteral("XTerm"), QStringLiteral("UXTerm"), QStringLiteral("URxvt"),
        QStringLiteral("Rxvt"),  QStringLiteral("Eterm"),
    };
    // The others bind Ctrl+V to the next key typed literally; their
    // clipboard paste is Ctrl+Shift+V.
    static const QStringList clipboardPasters = {
        QStringLiteral("Gnome-terminal"), QStringLiteral("gnome-terminal-server"),
        QStringLiteral("kgx"),            QStringLiteral("org.gnome.Console"),
        QStringLiteral("konsole"),        QStringLiteral("Yakuake"),
        QStringLiteral("Alacritty"),      QStringLiteral("kitty"),
        QStringLiteral("Xfce4-terminal"), QStringLiteral("Tilix"),
        QStringLiteral("Terminator"),     QStringLiteral("st-256color"),
        QStringLiteral("st"),             QStringLiteral("foot"),
        QStringLiteral("footclient"),     QStringLiteral("wezterm"),
        QStringLiteral("org.wezfurlong.wezterm"), QStringLiteral("QTerminal"),
        QStringLiteral("Lxterminal"),     QStringLiteral("Mate-terminal"),
        QStringLiteral("Terminology"),    QStringLiteral("Sakura"),
        QStringLiteral("Guake"),          QStringLiteral("Tilda"),
        QStringLiteral("Terminal"),       QStringLiteral("Deepin-terminal"),
        QStringLiteral("Roxterm"),        QStringLiteral("com.mitchellh.ghostty"),
    };
    if (wmClass.isEmpty())
        return PasteStroke::CtrlV;
    if (primaryPasters.contains(wmClass, Qt::CaseInsensitive))
        return PasteStroke::ShiftInsert;
    if (clipboardPasters.contains(wmClass, Qt::CaseInsensitive))
        return PasteStroke::CtrlShiftV;
    return PasteStroke::CtrlV;
}

PasteStroke SyntheticPaste::strokeForFrontWindow() const
{
    if (!m_frontApplication)
        return PasteStroke::CtrlV;
    const std::optional<FrontApp> front = m_frontApplication->frontmost();
    return front ? strokeForWindowClass(front->bundleId) : PasteStroke::CtrlV;
}

QString SyntheticPaste::strokeName(PasteStroke stroke)
{
    switch (stroke) {
    case PasteStroke::CtrlShiftV:
        return QStringLiteral("ctrl-shift-v");
    case PasteStroke::ShiftInsert:
        return QStringLiteral("shift-insert");
    case PasteStroke::CtrlV:
        break;
    }
    return QStringLiteral("ctrl-v");
}

QString SyntheticPaste::routeName(Route route)
{
    switch (route) {
    case Route::ExternalForced:
        return QStringLiteral("external-forced");
    case Route::OverlayField:
        return QStringLiteral("overlay-field");
    case Route::WindowField:
        return QStringLiteral("window-field");
    case Route::External:
        break;
    }
    return QStringLiteral("external");
}

SyntheticPaste::Route SyntheticPaste::post(bool forceExternal)
{
    if (!forceExternal) {
        if (const std::optional<Route> route = pasteIntoOwnField())
            return *route;
    }
    const Route route = forceExternal ? Route::ExternalForced : Route::External;
    typeStroke(strokeForFrontWindow(), {{QStringLiteral("route"), routeName(route)}});
    return route;
}

SyntheticPaste::Route SyntheticPaste::postTap()
{
    if (const std::optional<Route> route = pasteIntoOwnField())
        return *route;
    typeTap();
    return Route::External;
}

void SyntheticPaste::typeTap()
{
    typeStroke(PasteStroke::CtrlV,
               {{QStringLiteral("route"), routeName(Route::External)}, {QStringLiteral("origin"), QStringLiteral("tap")}});
}

std::optional<SyntheticPaste::Route> SyntheticPaste::pasteIntoOwnField()
{
    QWidget* field = OwnTextFocus::pasteTarget();
    if (!field)
        return std::nullopt;
    const Route route = m_boardPanel && field->window() == m_boardPanel ? Route::OverlayField : Route::WindowField;
    DiagnosticLogger::shared().log(QStringLiteral("SYNTH_PASTE"), {{QStringLiteral("route"), routeName(route)}});
    // Like the key it stands for, the paste happens after this turn of
    // the event loop, in whatever field has the focus by then.
    QMetaObject::invokeMethod(
        field,
        [] {
            if (QWidget* now = OwnTextFocus::pasteTarget())
                QMetaObject::invokeMethod(now, "paste");
        },
        Qt::QueuedConnection);
    return route;
}

void SyntheticPaste::typeStroke(PasteStroke stroke, LogDetails details)
{
    details.insert(QStringLiteral("stroke"), strokeName(stroke));
    bool typed = false;
    if (stroke != PasteStroke::ShiftInsert || offerClipboardAsPrimary(details))
        typed = m_keyboard.postPaste(stroke);
    details.insert(QStringLiteral("typed"), typed ? QStringLiteral("yes") : QStringLiteral("no"));
    DiagnosticLogger::shared().log(QStringLiteral("SYNTH_PASTE"), details);
}

bool SyntheticPaste::offerClipboardAsPrimary(LogDetails& details)
{
    // Shift+Insert pastes whatever PRIMARY holds: without the clipboard's
    // text to put there, it would paste some older selection instead.
    const std::optional<QString> text = m_pasteboard ? m_pasteboard->contents().text : std::nullopt;
    if (!text || text->isEmpty()) {
        details.insert(QStringLiteral("reason"), QStringLiteral("no-text"));
        return false;
    }
    if (!m_pasteboard->offerPrimarySelection(*text))
        details.insert(QStringLiteral("primary"), QStringLiteral("pending"));
    return true;
}

} // namespace quorvane
