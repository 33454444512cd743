#pragma once

#include "platform/GlobalKeyboard.h"

#include <QPointer>
#include <QString>

class QWidget;

namespace quorvane {

class FrontApplication;

// Makes what is on the clipboard land where the user is typing: in one of
// our own text fields when it has the focus, else in the front window by a
// typed Ctrl+V (Ctrl+Shift+V into terminals, where Ctrl+V does not paste).
// Main thread only.
class SyntheticPaste {
public:
    enum class Route {
        ExternalForced, // the caller asked for the stroke whatever has focus
        OverlayField,   // a field of the board panel
        WindowField,    // a field of another window of ours
        External,       // the front window, by a typed stroke
    };

    SyntheticPaste(GlobalKeyboard& keyboard, FrontApplication* frontApplication);

    // The board panel, whose fields are told apart in the log.
    void setBoardPanelWindow(QWidget* window);

    Route post(bool forceExternal);

    // The stroke that pastes into the front window.
    PasteStroke strokeForFrontWindow() const;
    // WM_CLASS class names of terminal emulators, compared case-insensitively.
    static bool isTerminalWindowClass(const QString& wmClass);
    static QString routeName(Route route);

private:
    GlobalKeyboard& m_keyboard;
    FrontApplication* m_frontApplication;
    QPointer<QWidget> m_boardPanel;
};

} // namespace quorvane
