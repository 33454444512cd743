#pragma once

#include "platform/FrontApplication.h"
#include "platform/GlobalKeyboard.h"
#include "platform/Pasteboard.h"
#include "store/DiagnosticLogger.h"
#include "ui/KeyboardOwner.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace quorvane {


// Makes what is on the clipboard land where the user is typing, as the
// keyboard's owner tells: in one of our own text fields, else in the
// program the user works in by a typed Ctrl+V, or by the key that pastes
// the clipboard in a terminal (Ctrl+Shift+V; Shift+Insert for xterm and its
// kin, with the clipboard's text offered as the PRIMARY selection they
// paste). A pick goes where the user typed when the picker opened. The
// stroke waits until that program holds the keyboard; when its window has
// gone, or never gets the keyboard, nothing is typed anywhere: the item
// stays on the clipboard and the user is told. Main thread only, but for
// typeTap().
//
// The terminal keys are for our own pastes (a pick, a queue step, a board
// key). A Ctrl+V the user tapped is typed on as Ctrl+V: in a terminal it
// means what the program there makes of it (vim's block select, the
// shell's literal next), never a paste we put in its place.
class SyntheticPaste {
public:
    enum class Route {
        ExternalForced, // the caller asked for the stroke whatever has focus
        OverlayField,   // a field of the board panel
        WindowField,    // a field of another window of ours
        External,       // the front window, by a typed stroke
        Withheld,       // nowhere: the window to paste into has gone
    };

    // Without a pasteboard, nothing is typed into terminals that paste
    // the PRIMARY selection; without a keyboard owner, pastes go to
    // whatever window is in front. `showProblem` tells the user of a paste
    // withheld.
    SyntheticPaste(GlobalKeyboard& keyboard, FrontApplication* frontApplication, Pasteboard* pasteboard,
                   KeyboardOwner* owner = nullptr, std::function<void(const QString&)> showProblem = {});

    // What the user is told when a paste found no window to go to.
    static QString withheldNotice();

    // The board panel, whose fields are told apart in the log.
    void setBoardPanelWindow(QWidget* window);
    // Told when a paste of ours cannot reach the front window: a terminal
    // that pastes text alone, with no text on the clipboard (a picture, a
    // file). The argument says so to the user.
    void setRefusedHandler(std::function<void(const QString& notice)> refused) { m_refused = std::move(refused); }
    // What the user is told when the clipboard's `contents` cannot be
    // pasted into the text-only window `window`.
    static QString textOnlyNotice(const PasteboardContents& contents, const std::optional<FrontApp>& window);

    // Told once how a paste ended: true when its stroke was typed into
    // another program (which reads the clipboard after it), false when it
    // went into a field of ours or nowhere.
    using Landed = std::function<void(bool typedIntoProgram)>;

    Route post(bool forceExternal, Landed landed = {});
    // The user's quick Ctrl+V, given back: a focused field of ours pastes,
    // any other window gets Ctrl+V itself, whatever its class.
    Route postTap();
    // The tap's Ctrl+V typed into whatever window has the keyboard, for
    // when no field of ours has it. Any thread: it only types and logs, so
    // the keyboard thread gives a tap back without waiting for this one.
    void typeTap();

    // The stroke that pastes into the front window.
    PasteStroke strokeForFrontWindow() const;
    // The stroke that pastes the clipboard into a window of this WM_CLASS
    // class name, compared case-insensitively.
    static PasteStroke strokeForWindowClass(const QString& wmClass);
    static QString routeName(Route route);
    static QString strokeName(PasteStroke stroke);

private:
    // Pastes into our own focused field; empty when none has the focus.
    std::optional<Route> pasteIntoOwnField(const Landed& landed);
    // Pastes into `place`: a field of ours, or the program once it holds
    // the keyboard; `external` is the route of a stroke typed.
    std::optional<Route> pasteInto(const KeyboardOwner::Place& place, Route external, const Landed& landed);
    Route pasteIntoField(QWidget* field, const Landed& landed);
    void withhold(const QString& reason, const Landed& landed);
    // Types `stroke` into the front window and logs it with `details`;
    // Shift+Insert once the clipboard's text is lent as PRIMARY.
    void typeStroke(PasteStroke stroke, LogDetails details, Landed landed = {});
    void typeNow(PasteStroke stroke, LogDetails details, const Landed& landed);

    GlobalKeyboard& m_keyboard;
    FrontApplication* m_frontApplication;
    Pasteboard* m_pasteboard;
    KeyboardOwner* m_owner;
    std::function<void(const QString&)> m_showProblem;
    QPointer<QWidget> m_boardPanel;
    std::function<void(const QString&)> m_refused;
    // Held by the strokes that wait for a program to take the keyboard.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorvane
