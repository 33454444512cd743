#pragma once

#include "app/PasteLine.h"
#include "platform/GlobalKeyboard.h"

#include <QObject>
#include <QPointer>

#include <mutex>

class QWidget;

namespace quorvane {

class KeyboardOwner;

// Where a paste goes that a key asks for while a window of ours without a
// text field has the keyboard: from the board panel, to the program the
// user works in beneath it (the panel floats beside that work); from a
// window of ours that has gone but that the display server still names
// (the keyboard is on its way back), to that program too, as from another
// program the window manager put the keyboard on meanwhile; from any other
// window of ours (the picker's list, the settings), nowhere, and the user
// is told. The keyboard thread asks, so what it needs is kept here under a
// lock, brought up to date on the main thread.
class OwnWindowTargets : public QObject {
    Q_OBJECT
public:
    explicit OwnWindowTargets(KeyboardOwner& owner, QObject* parent = nullptr);

    // Main thread: the board panel's window.
    void setBoardPanelWindow(QWidget* window);
    // Any thread.
    PasteDestination targetFor(const GlobalKeyboard::FocusedWindow& focused) const;
    // The program the keyboard is on its way back to, when the window named
    // is only a stop on that way: a window of ours that holds the keyboard
    // no more (it went, or the manager's hand-over to it is passed on), or,
    // while a window of ours that went hands the keyboard back, another
    // program the manager fell back on meanwhile. Any thread.
    std::optional<PasteDestination> keyboardReturnsTo(const GlobalKeyboard::FocusedWindow& focused) const;
    // The program the user works in beneath our windows; any thread.
    std::optional<PasteDestination> programBeneath() const;

    static QString ownWindowNotice();

private:
    void update();

    KeyboardOwner& m_owner;
    QPointer<QWidget> m_panel;
    mutable std::mutex m_lock;
    quint64 m_panelWindow = 0;             // guarded
    bool m_oursHold = false;               // guarded
    quint64 m_holderWindow = 0;            // guarded; 0: not known
    std::optional<PasteDestination> m_beneath;  // guarded
    std::optional<PasteDestination> m_handingBackTo; // guarded
};

} // namespace quorvane
