#pragma once

#include "app/BugReportOpener.h"
#include "app/OnboardingHost.h"
#include "app/UserNotice.h"
#include "picker/PickerWindow.h"
#include "report/BugReportWindow.h"

#include <QDateTime>
#include <QPointer>
#include <QRect>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class QSystemTrayIcon;
class QMenu;

namespace quorvane {

class ChatModelClient;
class LanguageRecognizer;
class ProcessRunner;


class ApplicationOpener;
class BarcodeReader;
class ForegroundSegmenter;
class QRCodeEncoder;
class TrayIconShown;
struct Board;
class ClipboardManager;
class Clock;
class ItemTools;
class MailComposer;
class TextRecognizer;
class FrontApplication;
class CompositorProbe;
class DesktopEntryIndex;
class FileManager;
class NotesAndReminders;
class UrlOpener;
class UserFolders;
class GlobalKeyboard;
class SettingsOpener;
class SettingsWindow;
class SurroundingTextReader;
struct SettingsServices;
class KeyboardMonitor;
class OwnWindowTargets;
class PasteLineHost;
class KeyboardOwner;
class PickerWindow;
class PointerWatcher;
class QuickWipeShortcut;
class ScreenLockWatcher;
class SecureInputWatchdog;
class StatusMenu;
class StorageNotices;
class LoginItem;
class Pasteboard;
class SessionInfo;
class UserDefaults;
class WindowDesktops;
class WindowFocusOffers;
class MachineFacts;

// The spine of the running application: the start-up sequence, the wait
// for the session's input permission, the one way the program restarts
// itself, and the tray icon with its warning of a held keyboard. It is put
// together and handed its collaborators by AppWiring.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    struct Services {
        Pasteboard* pasteboard = nullptr;
        FrontApplication* frontApplication = nullptr;
        GlobalKeyboard* keyboard = nullptr;
        PointerWatcher* pointerWatcher = nullptr;   // clicks outside close the picker
        CompositorProbe* compositor = nullptr;      // whether fades can show
        // The picker and badge on every desktop, the settings on the current one.
        WindowDesktops* windowDesktops = nullptr;
        // The window switcher's way into the board panel.
        WindowFocusOffers* focusOffers = nullptr;
        ScreenLockWatcher* screenLockWatcher = nullptr;   // locks reach the store
        UserDefaults* defaults = nullptr;
        SessionInfo* session = nullptr;
        LoginItem* loginItem = nullptr;
        // The item tools' services; a tool without its service is not offered.
        TextRecognizer* textRecognizer = nullptr;
        BarcodeReader* barcodeReader = nullptr;
        QRCodeEncoder* qrEncoder = nullptr;
        ForegroundSegmenter* segmenter = nullptr;
        ApplicationOpener* applicationOpener = nullptr;
        MailComposer* mailComposer = nullptr;
        FileManager* fileManager = nullptr;        // the settings' folder and log buttons, files shown from the item menu
        UrlOpener* urlOpener = nullptr;            // links and web searches from the item menu
        UserFolders* userFolders = nullptr;        // where "Save to" puts pictures
        NotesAndReminders* notesAndReminders = nullptr; // none or unavailable: not offered
        DesktopEntryIndex* applications = nullptr; // installed applications, for exclusions
        SurroundingTextReader* surroundingText = nullptr; // the text around a copied selection
        // The AI features: the local model's client, the runner of the
        // translation engine's program, the language recogniser. Without
        // them those features report themselves unavailable.
        ChatModelClient* chatModel = nullptr;
        ProcessRunner* processRunner = nullptr;
        LanguageRecognizer* languageRecognizer = nullptr;
        QString supportDir;
        QString tempDir;
        QString workDir;            // on disk, for backups; empty: tempDir
        QString buildNumber;        // stands for the bundle's build version
        QString programPath;        // our own binary, for relaunch and autostart
        int accessibilityPollMs = 1000;
        int keyboardRetryStepMs = 1500;   // the n-th retry waits n steps
        // The paste line runs on a thread of its own, so that no paste waits
        // for the main thread; tests of in-memory ports, which are not made
        // for several threads, run it on the main thread.
        bool pasteLineOnItsOwnThread = true;
        // Shows a message to the user without blocking start-up; tests
        // record it. Defaults to a non-modal message box whose icon fits
        // the kind.
        std::function<void(NoticeKind kind, const QString& title, const QString& text)> notifyUser;
        // A notice from the tray icon (a problem with the stored files).
        // Defaults to the tray's message, or notifyUser where the tray
        // cannot show one.
        std::function<void(const QString& title, const QString& text)> notifyTray;
        // Asks whether to restart; true means "Restart Now". Defaults to a
        // modal question.
        std::function<bool(const QString& title, const QString& text)> askRestart;
        // Starts a detached process; returns false when it could not be
        // started. Tests put in a recorder.
        std::function<bool(const QString& program, const QStringList& args)> spawn;
        // Ends this process after a relaunch was spawned.
        std::function<void()> quit;
        // Asks before the quick wipe clears the history; true means "Clear
        // All". Defaults to a modal warning.
        std::function<bool(const QString& message, const QString& informative)> confirmClearAll;
        // The keyboard-hold watchdog's clock; the system clock by default.
        const Clock* clock = nullptr;
        // How often the watchdog looks whether another program holds the
        // keyboard.
        int secureInputCheckMs = 10000;
        // What a problem report says about the machine; without it the
        // report names no machine facts. Its e-mail draft goes through
        // mailComposer, without which it offers none.
        MachineFacts* machine = nullptr;
        // Where the first-use hint points: the tray icon's place on screen,
        // when the tray tells it. Defaults to the tray icon's geometry.
        std::function<std::optional<QRect>()> trayIconGeometry;
        // Last say over what the settings window is given (tests answer its
        // dialogs here).
        std::function<void(SettingsServices&)> adjustSettingsServices;
    };

    // What the composition made before the delegate and hands it: the tray
    // menu's entries (already connected) and the settings window's opener.
    struct Parts {
        StatusMenu* statusMenu = nullptr;
        SettingsOpener* settingsOpener = nullptr;
        // Who holds the keyboard: every window takes it and gives it back
        // there, and pastes ask it where the user types.
        KeyboardOwner* keyboard = nullptr;
        // The one line every paste goes through; none without a keyboard
        // or a clipboard to paste with.
        PasteLineHost* pastes = nullptr;
        // Where a key's paste goes from a window of ours.
        OwnWindowTargets* ownWindowTargets = nullptr;
    };

    AppDelegate(const Services& services, const Parts& parts, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The start-up sequence; false when it stopped early for a relaunch.
    bool applicationDidFinishLaunching();

    // Schedules a restart of the program after `delaySeconds`: completes
    // the pending writes, spawns a new instance, then quits. A spawn that
    // fails is logged, this process keeps running, and `onFailure` runs.
    bool relaunchApp(const QString& reason, double delaySeconds, std::function<void()> onFailure = {});

    // Another start of the program asked this one to show itself: the
    // picker opens, unless start-up has not reached the store yet.
    void handleReopen();
    // The tray menu at the pointer, as a click on the tray icon opens it.
    void openStatusMenu();
    QMenu* statusMenu() const { return m_statusMenu.get(); }

    // Writes now whatever is waiting to be written (the history's delayed
    // save and those added below), so that nothing is lost to a relaunch
    // or a quit.
    void completePendingWrites();
    // The tray's Quit: asks first when the open board holds unsaved work
    // (Cancel keeps the program running), then quits.
    void quitFromMenu();
    // On the way out: a board file still being copied stops, and its
    // partial copy goes; a board library still being read stops.
    void abandonBoardCopies();
    void addPendingWrite(std::function<void()> write);

    // The settings window, made on first use and kept; openAbout() opens
    // it on its About tab.
    void openSettings();
    void openAbout();
    // Setup runs again: the settings window goes, the program restarts
    // into its first-run flow.
    void handleRerunOnboarding();
    SettingsOpener* settingsOpener() const { return m_settingsOpener; }
    KeyboardOwner* keyboardOwner() const { return m_keyboard; }

    QDateTime launchedAt() const { return m_launchedAt; }
    KeyboardMonitor* keyMonitor() const { return m_keyMonitor.get(); }
    PickerWindow* pickerWindow() const { return m_popoverWindow.get(); }
    // The item menu, preview and image tools; made with the store, by the composition.
    ItemTools* itemTools() const { return m_itemTools; }
    QSystemTrayIcon* statusItem() const { return m_statusItem.get(); }
    SecureInputWatchdog* secureInputWatchdog() const { return m_secureInputWatchdog.get(); }
    QuickWipeShortcut* quickWipe() const { return m_quickWipe.get(); }

    // What the picker is made from, and the item tools it uses; handed over
    // by the composition as soon as the store exists.
    void setPickerParts(const PickerWindow::Services& services, ItemTools* itemTools);
    // Opens the picker over the front application; made on first use and
    // kept for the rest of the run.
    void showPicker();
    void hidePicker();

    // Files the desktop asked us to open, at start or from a second start:
    // board archives (".qvboard", any letter case) are imported and opened,
    // those opened during the first run once it is done; one that does not
    // exist is told to the user. Returns how many archives were asked for.
    int openFiles(const QStringList& arguments);
    // Opens a saved board for its hotkeys.
    void openBoard(const Board& board);
    ClipboardManager* clipboardManager() const { return m_clipboardManager; }

    // The first run and the hints that teach the gesture (see OnboardingHost).
    void showWelcome(bool startAtReady) { m_onboarding->showWelcome(startAtReady); }
    WelcomeWindow* welcomeWindow() const { return m_onboarding->welcomeWindow(); }
    void handleOnboardingGestureModeOn() { m_onboarding->handleGestureModeOn(); }
    void handleOnboardingGestureModeOff() { m_onboarding->handleGestureModeOff(); }
    bool onboardingGestureMode() const { return m_onboarding->gestureMode(); }
    bool needsRelaunchForCleanEventTap() const { return m_onboarding->needsRelaunchBeforePractice(); }
    void showFirstUseHintIfNeeded() { m_onboarding->showFirstUseHintIfNeeded(); }
    FirstUseHintWindow* firstUseHint() const { return m_onboarding->firstUseHint(); }
    void showQuickGuide() { m_onboarding->showQuickGuide(); }
    QuickGuideWindow* guideWindow() const { return m_onboarding->guideWindow(); }
    // "Report a Problem…": a fresh form each time, an earlier one closed.
    void openBugReport();
    BugReportWindow* bugReportWindow() const { return m_bugReports->window(); }
    // Board archives opened while the first-run window is up; imported
    // once it is done or closed.
    QStringList boardArchivesWaitingForOnboarding() const { return m_pendingBoardArchives; }

    // The health snapshot a problem report carries.
    QString stateSnapshot() const;

    // Problems with the stored files, told from the tray once it is up.
    StorageNotices& storageNotices() const { return *m_storageNotices; }
    // The tray menu shows the state of now.
    void rebuildMenu();

Q_SIGNALS:
    // The session allows the keyboard gesture; the monitor is starting.
    void inputControlGranted();
    // Start-up made the store; whatever is built around it is made and
    // handed over before start-up goes on.
    void storeCreated(ClipboardManager* store);
    // The tray and the gesture are up: checks that run a program or ask
    // over the network may start.
    void startedUp();

private:
    // Everything after the build check: the store, the tray, the keyboard.
    void finishLaunching();
    void checkAccessibilityAndStart();
    void startKeyboardMonitor();
    void setUpStatusItem();
    void startBackgroundChecks();
    void updateMenuBarIcon();
    void startSecureInputWatchdog();
    std::optional<bool> keyboardHeldByAnotherProgram() const;
    void startQuickWipeMonitor();
    void stopQuickWipeMonitor();
    void offerAppRestart(const QString& reason);
    void watchStoredFiles();
    void releaseBoardArchives();
    void importBoardArchive(const QString& path);

    Services m_services;
    QDateTime m_launchedAt;
    ClipboardManager* m_clipboardManager = nullptr;
    QTimer m_accessibilityCheckTimer;
    int m_eventTapRetryCount = 0;
    bool m_shortcutTakenReported = false;
    std::unique_ptr<KeyboardMonitor> m_keyMonitor;
    ItemTools* m_itemTools = nullptr;
    std::optional<PickerWindow::Services> m_pickerServices;
    std::unique_ptr<PickerWindow> m_popoverWindow;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    std::unique_ptr<TrayIconShown> m_trayShown;
    std::unique_ptr<QMenu> m_statusMenu;
    StatusMenu* m_statusMenuBuilder = nullptr;
    std::unique_ptr<SecureInputWatchdog> m_secureInputWatchdog;
    std::unique_ptr<QuickWipeShortcut> m_quickWipe;
    SettingsOpener* m_settingsOpener = nullptr;
    KeyboardOwner* m_keyboard = nullptr;
    PasteLineHost* m_pastes = nullptr;
    OwnWindowTargets* m_ownWindowTargets = nullptr;
    // Hands on the keys typed into the board panel right after a row's paste.
    std::unique_ptr<KeysAfterPaste> m_panelKeys;
    QList<std::function<void()>> m_pendingWrites;
    std::unique_ptr<StorageNotices> m_storageNotices;
    std::unique_ptr<OnboardingHost> m_onboarding;
    std::unique_ptr<BugReportOpener> m_bugReports;
    QStringList m_pendingBoardArchives;
};

} // namespace quorvane
