#pragma once

#include "boards/ui/BoardOverlayView.h"
#include "boards/panel/FocusableBoardPanel.h"

#include "boards/BoardItem.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace quorvane {

class BoardAssetThumbnail;
class BoardOverlayView;
class BoardSession;
class BoardStore;
class ClipboardManager;
class FocusableBoardPanel;
class FrontApplication;
class KeyboardOwner;
class UserDefaults;
class WindowFocusOffers;

// The board panel's controller: opens the floating panel over the program
// the user works in (without taking its keyboard), closes it (which ends
// the board hotkeys), remembers its frame and grows it to fit the items.
// Every way the panel closes goes through the board's own close: the
// window manager's close (Alt+F4) asks about unsaved work as the panel's
// close button does, and a panel gone by any other path (hidden from
// elsewhere, destroyed) ends the hotkeys too, so they never outlive it.
// The open board's items stay in the session either way.
// One per process; main thread only.
class BoardOverlayWindow : public QObject {
    Q_OBJECT
public:
    struct Services {
        UserDefaults* defaults = nullptr;           // the remembered frame
        FrontApplication* frontApplication = nullptr; // the screen the user works on
        KeyboardOwner* keyboard = nullptr;          // where the keyboard comes from and goes back to
        WindowFocusOffers* focusOffers = nullptr;   // the window switcher's way in
        ClipboardManager* store = nullptr;          // the appearance setting
        BoardSession* session = nullptr;            // the open board
        BoardStore* library = nullptr;              // where boards are saved and opened from
        BoardAssetThumbnail* thumbnails = nullptr;  // the pictures of file items
        // Without a session, thumbnails and defaults there is no panel.
        std::function<void(const QString&)> showToast;
        // A refusal or failure, told with the warning sign.
        std::function<void(const QString&)> showProblem;
        std::function<void(const BoardItem&)> showPreview;
        // Lets the user choose a board archive and imports it.
        std::function<void(std::function<void(const Board&)>)> importBoard;
    };

    static BoardOverlayWindow& shared();
    void setServices(const Services& services) { m_services = services; }
    // The program that set the services is going: the panel goes at once
    // (not on a later turn), since its view reads that program's settings,
    // and the services are forgotten.
    void release();

    // Opens the panel at its remembered frame, or refreshes it when open:
    // a new view with fresh state, faded in again. The session is started
    // by the caller.
    void show();
    // The close action: the hotkeys stop, the panel goes at once.
    void close();
    // The user's close: at once when nothing would be lost, else after the
    // panel's question; Cancel there keeps the panel and the board.
    void attemptClose();
    // Grows the panel downwards to show the session's items; never shrinks it.
    void resizeToFitItems();

    FocusableBoardPanel* window() const { return m_panel; }
    BoardOverlayView* view() const { return m_view; }

Q_SIGNALS:
    // The panel window was made or went (null).
    void windowChanged(QWidget* window);

private:
    BoardOverlayWindow() = default;
    UserDefaults& defaults() const;
    // The panel came on screen or left it; left by a path other than the
    // board's close, the board's close follows.
    void followPanel(const FocusableBoardPanel* panel, bool shown);
    // The panel is gone without a close of ours (deleted elsewhere).
    void panelDestroyed(QObject* panel);
    // The board hotkeys end, and the log says so.
    void endHotkeys();

    Services m_services;
    QPointer<FocusableBoardPanel> m_panel;
    QPointer<BoardOverlayView> m_view;
    // close() hides the panel itself: that hide is no reason to close.
    bool m_closing = false;
};

} // namespace quorvane
