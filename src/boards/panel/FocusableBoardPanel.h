#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace quorvane {

class KeyboardOwner;
class WindowFocusOffers;

// The board panel's window: frameless, above ordinary windows, shown
// without activation and, while it does not hold the keyboard, never given
// the keyboard by the window manager, so typing keeps going to the program
// the user works in. A text field of the panel that needs typing asks for
// the keyboard with takeKeyboard(); when it is done, giveKeyboardBack()
// lets it go. Both go through the keyboard's owner, which knows where the
// keyboard goes back to: the program the user works in, or a window of
// ours that had it. While a window of ours lies over the panel (the
// picker, a file dialog, an alert), the panel keeps its hold, and the
// keyboard comes back to the field that had it; once the user has moved
// to another program, the panel holds nothing.
//
// A card over the panel (a dialog, a question) or an editor that opens in
// it borrows the keyboard: marked with markAsBorrower(), it takes the
// keyboard for a field of its own and, done, gives back exactly what it
// took with returnBorrowedKeyboard(). The panel keeps the keyboard when it
// held it before the borrower came (the user had come to the panel);
// otherwise the keyboard goes back to what had it before the panel.
//
// It knows for itself whether it is on screen, an answer any thread may
// read, flipped by its own show and hide. Asked to close by the window
// manager (Alt+F4, its close) or close(), it leaves the answer to its
// close handler: the board's own close, which asks before unsaved work
// is lost.
//
// The focus switch is changed on the native window only: changing the
// widget's window flags would hide and re-create the window.
//
// The window manager's window switcher may hand the panel the keyboard
// (the way to it without a pointer): while showing and allowed the key,
// the panel then takes it as a field would, for its keyboard entry.
//
// Its content goes into layout(), a column without margins that never
// changes the panel's size.
class FocusableBoardPanel : public QWidget {
    Q_OBJECT
public:
    explicit FocusableBoardPanel(QWidget* parent = nullptr);

    bool allowsKey() const { return m_allowsKey; }
    void setAllowsKey(bool allows);

    // Who holds the keyboard: the panel takes it and gives it back only
    // there. Required before the panel takes or gives back the keyboard.
    void setKeyboardOwner(KeyboardOwner* owner);
    // Where the window manager's offers of the keyboard come from; none:
    // the panel gets the keyboard only when a field asks for it.
    void setFocusOffers(WindowFocusOffers* offers);
    // The widget that gets the focus when the keyboard comes by an offer
    // (none: the panel itself).
    void setKeyboardEntry(std::function<QWidget*()> entry) { m_keyboardEntry = std::move(entry); }
    QWidget* keyboardEntry() const { return m_keyboardEntry ? m_keyboardEntry() : nullptr; }

    // Lets the panel take the keyboard and asks for activation; `field`
    // gets the focus once the panel is active. A field of a borrower
    // borrows it; any other is the panel's own hold.
    void takeKeyboard(QWidget* field = nullptr);
    // Clears the field's focus and gives up the keyboard, whoever took it.
    void giveKeyboardBack();
    // A borrower is done: the panel keeps the keyboard when it held it
    // before the borrower took it, and gives it back otherwise. Nothing
    // when nothing was borrowed.
    void returnBorrowedKeyboard();
    bool holdsKeyboard() const { return m_holdsKeyboard; }
    // A borrower has the keyboard now.
    bool lendsKeyboard() const { return m_lent; }

    // `widget` and what lies in it borrow the keyboard (see above).
    static void markAsBorrower(QWidget* widget);
    // Where the keyboard lands when the window switcher brings it back
    // while `borrower` shows: the control it first gave the keyboard to
    // (none: the panel's own entry). What lies beneath a card is out of
    // the keys' reach, so the keyboard must not come back there.
    static void setBorrowerEntry(QWidget* borrower, QWidget* entry);
    // `widget` lies in a borrower, or is one.
    static bool isInBorrower(const QWidget* widget);

    // What a close the window manager or close() asks for does instead of
    // hiding the panel; none: the panel hides.
    void setCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }

    // Told of every move and resize with the new frame.
    void setFrameObserver(std::function<void(const QRect&)> observer) { m_frameObserver = std::move(observer); }

Q_SIGNALS:
    // The panel gave its keyboard up, or lost it to another program.
    void keyboardLetGo();
    // It came on screen, or left it, by whatever path.
    void shownChanged(bool shown);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyFocusFlag();
    void acceptOffer(quint64 windowId);
    // The entry of the borrower that shows on top, if any.
    QWidget* borrowerEntry() const;
    // The owner's stack changed: once the panel is off it, its hold is over.
    void followOwner();
    void letGo();

    bool m_allowsKey = false;
    bool m_holdsKeyboard = false;
    // The panel's own hold, under what a borrower took.
    bool m_heldForItself = false;
    bool m_lent = false;
    bool m_taking = false;
    bool m_shown = false; // from its show to its hide: shownChanged() tells changes only
    std::function<void()> m_closeHandler;
    QPointer<KeyboardOwner> m_owner;
    QPointer<WindowFocusOffers> m_offers;
    std::function<QWidget*()> m_keyboardEntry;
    QPointer<QWidget> m_pendingField;
    std::function<void(const QRect&)> m_frameObserver;
};

} // namespace quorvane
