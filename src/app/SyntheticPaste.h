#pragma once

#include "platform/GlobalKeyboard.h"
#include "store/DiagnosticLogger.h"

#include <QPointer>
#include <QString>

class QWidget;

namespace quorvane {

class FrontApplication;
class Pasteboard;

// Makes what is on the clipboard land where the user is typing: in one of
// our own text fields when it has the focus, else in the front window by a
// typed Ctrl+V, or by the key that pastes the clipboard in a terminal
// (Ctrl+Shift+V; Shift+Insert for xterm and its kin, with the clipboard's
// text offered as the PRIMARY selection they paste). Main thread only.
class SyntheticPaste {
public:
    enum class Route {
        ExternalForced, // the caller asked for the stroke whatever has focus
        OverlayField,   // a field of the board panel
        WindowField,    // a field of another window of ours
        External,       // the front window, by a typed stroke
    };

    // Without a pasteboard, nothing is typed into terminals that paste
    // the PRIMARY selection.
    SyntheticPaste(GlobalKeyboard& keyboard, FrontApplication* frontApplication, Pasteboard* pasteboard);

    // The board panel, whose fields are told apart in the log.
    void setBoardPanelWindow(QWidget* window);

    Route post(bool forceExternal);

    // The stroke that pastes into the front window.
    PasteStroke strokeForFrontWindow() const;
    // The stroke that pastes the clipboard into a window of this WM_CLASS
    // class name, compared case-insensitively.
    static PasteStroke strokeForWindowClass(const QString& wmClass);
    static QString routeName(Route route);
    static QString strokeName(PasteStroke stroke);

private:
    // False when the clipboard holds no text to offer.
    bool offerClipboardAsPrimary(LogDetails& details);

    GlobalKeyboard& m_keyboard;
    FrontApplication* m_frontApplication;
    Pasteboard* m_pasteboard;
    QPointer<QWidget> m_boardPanel;
};

} // namespace quorvane
