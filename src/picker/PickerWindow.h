#pragma once

#include "ui/KeysAfterPaste.h"

#include "picker/PickerBoardsWiring.h"
#include "picker/PickerKeyMapper.h"
#include "picker/PickerView.h"
#include "platform/FrontApplication.h"
#include "platform/Pasteboard.h"
#include "store/ClipboardItem.h"
#include "ui/KeyboardOwner.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QPropertyAnimation;
class QScreen;
class QWidget;

namespace quorvane {

class PickerDialogState;
class BoardsTabLibrary;
class ClipboardManager;
class CompositorProbe;
class KeyboardOwner;
class OwnPointerPresses;
class PickerKeyFilter;
class PickerNavState;
class PickerPanelWindow;
class PickerViewModel;
class PointerWatcher;
class UserDefaults;
class WindowDesktops;

// The picker window and its controller: opens the picker over the current
// application, routes its keys, closes it on Escape, a click elsewhere or
// the keyboard going to another program (and the one same way whatever
// else takes its window away), and hands a choice back to the application
// that was in front.
//
// The application creates one and keeps it for the life of the process.
// The first showPicker() builds the view, and every later one starts the
// same view over, so search, selection and dialogs start afresh as in a
// new view while its rows, which follow the store, are not made again;
// the navigation state (the active tab) lives on.
//
// A pick is handed off in a fixed order: the store builds what goes on the
// clipboard and the pick joins the paste line (which writes the clipboard
// when its turn comes), the window and its previews disappear at once,
// onDismiss runs, the keyboard goes back to the window the user came from,
// and the pick is pasted there as soon as that window has it.
class PickerWindow : public QObject {
    Q_OBJECT
public:
    struct Timings {
        std::chrono::milliseconds fade{80};
        // Keys reaching the picker this long after a pick are the pick's.
        std::chrono::milliseconds keysAfterPick{1000};
        std::chrono::milliseconds mergeConfirmDelay{100};
        std::chrono::milliseconds snippetSavedFlash{1500};
        std::chrono::milliseconds actionHighlight{2000};
        std::chrono::milliseconds actionError{2500};
        PickerView::Timings view;
    };

    // The board hand-off: builds an unsaved board of the items and reports
    // (loaded, skipped); starts the session; shows the board panel.
    struct BoardHandOff {
        std::function<std::pair<int, int>(const QList<ClipboardItem>&)> loadFromClipboardItems;
        std::function<void()> start;
        std::function<void()> showPanel;
    };

    struct Services {
        ClipboardManager* store = nullptr;             // required
        // Where the keyboard thread learns that an inline dialog is open, so
        // that Escape closes the dialog; not published without one.
        PickerDialogState* dialogState = nullptr;
        FrontApplication* frontApplication = nullptr;  // the window it opens over, for its screen
        // Who holds the keyboard (required): the picker takes it from there
        // and gives it back there, a pick goes where the user was typing,
        // and the keyboard going to another program closes the picker.
        KeyboardOwner* keyboard = nullptr;
        PointerWatcher* pointerWatcher = nullptr;      // clicks outside close the picker
        CompositorProbe* compositor = nullptr;         // fades only where they show
        WindowDesktops* desktops = nullptr;            // on every virtual desktop
        UserDefaults* defaults = nullptr;              // the remembered tab; standard when null
        // Starts the paste queue with the chosen items.
        std::function<void(const QList<ClipboardItem>&)> startPasteQueue;
        // Joins text items into a new history item (the store's merge).
        std::function<std::optional<ClipboardItem>(const QList<ClipboardItem>&, const QString& separator)> mergeItems;
        BoardHandOff board;
        // The Boards tab's library (required), session, archives, panel and
        // translator.
        PickerBoardsWiring boards;
        std::function<void()> showQueueBadge;
        std::function<void(const QString&)> showToast;
        // A toast with the warning sign, for what failed; showToast's look
        // when unset.
        std::function<void(const QString&)> showProblem;
        // The item previews of the item tools: whether one is shown, and
        // closing them.
        std::function<bool()> isPreviewShowing;
        std::function<void()> closePreviews;
        // The item tools a row can open; a row offers only those given.
        std::function<void(const ClipboardItem&)> togglePreview;
        std::function<void(const ClipboardItem&)> extractText;
        std::function<void(const ClipboardItem&)> pickColor;
        std::function<void(const ClipboardItem&)> removeBackground;
        // The item menu at a place on the screen (a right click on a row).
        std::function<void(const ClipboardItem&, const QPoint&)> showItemMenu;
        // The menu of a quick pin's text: the item menu without what would
        // label or edit a history item.
        std::function<void(const ClipboardItem&, const QPoint&)> showPinMenu;
        Timings timings;
    };

    explicit PickerWindow(const Services& services, QObject* parent = nullptr);
    ~PickerWindow() override;

    // How a pick is pasted: its clipboard content and the place it goes
    // to, where the user typed before the picker came. Called before the
    // picker goes, so that the keys typed from then on wait for the paste.
    // Pastes a pick to `place`; `inputTime` is the display server's time of
    // the last key or click the picker took. Returns the times of the keys
    // typed since that reached the picker before the keyboard was held,
    // which the picker hands on through the key forwarder.
    using Paster = std::function<std::vector<quint64>(const PasteboardPayload& payload,
                                                      const KeyboardOwner::Place& place, quint64 inputTime)>;
    void setPaster(Paster paster) { m_paster = std::move(paster); }
    // Where the keys that reach the picker right after a pick are handed
    // on, to be typed after the pick's paste.
    void setKeyForwarder(KeysAfterPaste::Forward forward);
    // Called after every close of the picker, whatever its reason.
    // `closedAt`: the display server's time of the key or click in the
    // picker that closed it (a pick, a board or a queue started, a view
    // opened); 0 when anything else did.
    std::function<void(quint64 closedAt)> onDismiss;

    // Opens the picker over the front application and takes the keyboard.
    void showPicker();
    // Fades the picker out and closes its previews; neither logs nor calls
    // onDismiss.
    void hidePicker();
    // Closes the picker for `reason` ("esc", "click-outside", "app-action",
    // "view"), logging it when the picker was on screen; `closedAt` as
    // onDismiss.
    void dismiss(const QString& reason, quint64 closedAt = 0);

    // Whether the picker is open: from the moment its window shows until a
    // close begins, whichever way the window goes (Escape, a pick, a click
    // or the keyboard going elsewhere, the window manager's close, a hide
    // from elsewhere). Thread-safe: read by the keyboard monitor on its
    // own thread.
    static bool isOnScreen();
    // The picker's own window on the display.
    quint64 windowId() const;

    PickerNavState& navState() const { return *m_navState; }
    QWidget* window() const;
    PickerView* view() const;
    PickerViewModel* viewModel() const;
    std::optional<FrontApp> previousApp() const { return m_previousApp; }

    // The hand-offs the view calls.
    void selectItem(const ClipboardItem& item);
    void selectMultipleItems(const QList<ClipboardItem>& items);
    void mergeSelectedItems(const QList<ClipboardItem>& items);
    void startQueue(const QList<ClipboardItem>& items);
    void startBoardSession(const QList<ClipboardItem>& items);

public Q_SLOTS:
    // Another part of the application needs the screen (settings, a drag
    // that ended): close with the reason "app-action".
    void dismissForAppAction() { dismiss(QStringLiteral("app-action")); }
    // Closes the open editor dialogs; the picker stays.
    void dismissDialogs();
    // Escape, caught for the whole desktop while something lies over the
    // picker: closes that, the top one first (the preview, a dialog, a
    // question), as Escape in the picker would; with nothing over it, the
    // picker.
    void handleEscape();

Q_SIGNALS:
    // The settings button; the application opens the settings window.
    void openSettingsRequested();
    // A translation error's settings button: the settings, at the place
    // where translation languages are managed.
    void openTranslationSettingsRequested();
    // A merge made this new item; the list highlights it.
    void actionConfirmed(const QUuid& itemId);

private:
    friend class PickerKeyFilter;

    void setupWindow();
    void buildView();
    void buildBoardsTab();
    // The Boards tab's hand-offs, as the settings have them now.
    BoardsTabModel::Callbacks boardsTabCallbacks();
    // Remembers the row a tool works on between showings.
    void observeToolNotifications();
    void rememberFrontApplication();
    QScreen* targetScreen() const;
    void installMonitors();
    void removeMonitors();
    void fadeTo(qreal opacity, std::function<void()> done);
    void sizePanel(bool composited);
    void shapeWindow(bool composited);
    // Closes the picker at once, without a fade, the keyboard going back
    // to where it was before the picker came. `closedAt`: as onDismiss.
    void handOffClose(quint64 closedAt);
    // The display server's time of the last key or click the picker took.
    quint64 lastInputTime() const;
    // A pick of `payload`: pasted where the user typed before the picker.
    void pastePick(const PasteboardPayload& payload);
    // Gives the keyboard back as the picker goes (not at the end of its
    // fade, which keys would not wait for).
    void giveKeyboardBack();
    // Tells the keyboard thread whether a window of ours lies over the
    // picker with the keyboard (a file dialog, an alert, the colour picker).
    void publishWindowOver();
    // Closes that window, as Escape in it would; false when none lies over.
    bool closeWindowOver();
    void handleOutsidePress(int button, QPoint globalPos, quint64 serverTime);
    // The panel on the screen, without the shadow's room around it.
    QRect panelGeometry() const;
    bool isOwnWorkingWindow(const QPoint& globalPos) const;
    PickerKeyContext keyContext() const;
    // The clear-all or delete-board question is up.
    bool questionShown() const;
    void publishQuestion();
    void applyKeyDecision(const PickerKeyDecision& decision);
    bool fades() const;

    // The keyboard went to another program than the one the picker was
    // opened over (Alt+Tab, a pager): the picker closes, as on a click there.
    void followKeyboard();

    Services m_services;
    std::unique_ptr<PickerNavState> m_navState;
    std::unique_ptr<PickerPanelWindow> m_window;
    QPointer<PickerView> m_view;
    QPointer<PickerViewModel> m_model;
    std::unique_ptr<BoardsTabLibrary> m_boardsLibrary;
    QPointer<BoardsTabModel> m_boardsTab;
    std::unique_ptr<PickerKeyFilter> m_keyFilter;
    std::unique_ptr<OwnPointerPresses> m_ownPresses;
    QPointer<QPropertyAnimation> m_fade;
    QMetaObject::Connection m_pointerConnection;
    bool m_monitorsInstalled = false;
    std::optional<FrontApp> m_previousApp;
    Paster m_paster;
    std::unique_ptr<KeysAfterPaste> m_keysAfterPaste;
    struct BusyMark {
        QUuid itemId;
        QString label; // empty: the usual text
    };
    std::optional<BusyMark> m_busy; // the row a tool works on, across showings
    quint64 m_showing = 0;           // counts the showings
};

} // namespace quorvane
