#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QTimer;

namespace quorvane {

class FrontApplication;
class WindowFocusOffers;

// The board panel's window: frameless, above ordinary windows, shown
// without activation and, while allowsKey() is false, never given the
// keyboard by the window manager, so typing keeps going to the program the
// user works in. A text field of the panel that needs typing asks for the
// keyboard with takeKeyboard(); when it is done, giveKeyboardBack() hands
// the keyboard back to the window that had it, another program's or ours.
//
// A modal dialog of ours that opens while the panel holds the keyboard (a
// file dialog, an alert) takes the keyboard for as long as it shows; the
// panel keeps its hold, and when the dialog closes the keyboard comes back
// to the field that had it, and later goes back to the same window.
//
// The focus switch is changed on the native window only: changing the
// widget's window flags would hide and re-create the window.
//
// The window manager's window switcher may hand the panel the keyboard
// (the way to it without a pointer): while showing and allowed the key,
// the panel then takes it as a field would, for its keyboard entry. The
// manager also falls back on the panel by itself when a window of ours
// that had the keyboard goes (the picker closing): that keyboard goes on
// to the program the user was working in.
//
// Its content goes into layout(), a column without margins that never
// changes the panel's size.
class FocusableBoardPanel : public QWidget {
    Q_OBJECT
public:
    explicit FocusableBoardPanel(QWidget* parent = nullptr);

    bool allowsKey() const { return m_allowsKey; }
    void setAllowsKey(bool allows);

    // Tells which window had the keyboard; without it the keyboard stays
    // with whatever window the window manager picks.
    void setFrontApplication(FrontApplication* front) { m_front = front; }
    // Where the window manager's offers of the keyboard come from; none:
    // the panel gets the keyboard only when a field asks for it.
    void setFocusOffers(WindowFocusOffers* offers);
    // The widget that gets the focus when the keyboard comes by an offer
    // (none: the panel itself).
    void setKeyboardEntry(std::function<QWidget*()> entry) { m_keyboardEntry = std::move(entry); }
    QWidget* keyboardEntry() const { return m_keyboardEntry ? m_keyboardEntry() : nullptr; }

    // Lets the panel take the keyboard and asks for activation; `field`
    // gets the focus once the panel is active.
    void takeKeyboard(QWidget* field = nullptr);
    // Clears the field's focus, gives up the keyboard and re-activates the
    // window that had it before takeKeyboard(), if it still shows.
    void giveKeyboardBack();
    bool holdsKeyboard() const { return m_holdsKeyboard; }

    // Told of every move and resize with the new frame.
    void setFrameObserver(std::function<void(const QRect&)> observer) { m_frameObserver = std::move(observer); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyFocusFlag();
    // Gives the pending field the focus in an active panel, else asks for activation.
    void activateForField();
    void endLeaving();
    void acceptOffer(quint64 windowId);
    void passFallbackOn(quint64 windowId);
    // Keeps the hold while `dialog` shows, and takes the keyboard back after it.
    void holdThrough(QWidget* dialog);
    void resumeAfterDialog();
    void stopWatchingDialog();

    bool m_allowsKey = false;
    bool m_holdsKeyboard = false;
    // The keyboard was given back from the active panel and Qt has not yet
    // heard that it left.
    bool m_leaving = false;
    QTimer* m_leaveTimeout = nullptr;
    FrontApplication* m_front = nullptr;
    QPointer<WindowFocusOffers> m_offers;
    std::function<QWidget*()> m_keyboardEntry;
    std::optional<quint64> m_previousWindow;   // another program's
    QPointer<QWidget> m_previousOwnWindow;     // or one of ours
    QPointer<QWidget> m_pendingField;
    QPointer<QWidget> m_dialog;                // the modal dialog the hold waits through
    std::function<void(const QRect&)> m_frameObserver;
};

} // namespace quorvane
