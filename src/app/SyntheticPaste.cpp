#include "app/SyntheticPaste.h"

#include "app/OwnTextFocus.h"
#include "platform/FrontApplication.h"
#include "store/DiagnosticLogger.h"

#include <QMetaObject>
#include <QWidget>

namespace quorvane {

SyntheticPaste::SyntheticPaste(GlobalKeyboard& keyboard, FrontApplication* frontApplication)
    : m_keyboard(keyboard), m_frontApplication(frontApplication)
{
}

void SyntheticPaste::setBoardPanelWindow(QWidget* window) { m_boardPanel = window; }

bool SyntheticPaste::isTerminalWindowClass(const QString& wmClass)
{
    // Terminals bind Ctrl+V to the next key typed literally; their paste is
    // Ctrl+Shift+V. Class names as the programs set them in WM_CLASS.
    static const QStringList terminals = {
        QStringLiteral("XTerm"),          QStringLiteral("UXTerm"),
        QStringLiteral("URxvt"),          QStringLiteral("Rxvt"),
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
        QStringLiteral("Roxterm"),        QStringLiteral("Eterm"),
        QStringLiteral("com.mitchellh.ghostty"),
    };
    return !wmClass.isEmpty() && terminals.contains(wmClass, Qt::CaseInsensitive);
}

PasteStroke SyntheticPaste::strokeForFrontWindow() const
{
    if (!m_frontApplication)
        return PasteStroke::CtrlV;
    const std::optional<FrontApp> front = m_frontApplication->frontmost();
    return front && isTerminalWindowClass(front->bundleId) ? PasteStroke::CtrlShiftV : PasteStroke::CtrlV;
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
    QWidget* field = forceExternal ? nullptr : OwnTextFocus::pasteTarget();
    if (field) {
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
    const Route route = forceExternal ? Route::ExternalForced : Route::External;
    const PasteStroke stroke = strokeForFrontWindow();
    const bool typed = m_keyboard.postPaste(stroke);
    DiagnosticLogger::shared().log(QStringLiteral("SYNTH_PASTE"),
                                   {{QStringLiteral("route"), routeName(route)},
                                    {QStringLiteral("stroke"), stroke == PasteStroke::CtrlShiftV
                                                                   ? QStringLiteral("ctrl-shift-v")
                                                                   : QStringLiteral("ctrl-v")},
                                    {QStringLiteral("typed"), typed ? QStringLiteral("yes") : QStringLiteral("no")}});
    return route;
}

} // namespace quorvane
