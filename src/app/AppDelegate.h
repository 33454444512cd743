#pragma once

#include "app/UserNotice.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class QSystemTrayIcon;
class QMenu;

namespace quorvane {

class ApplicationOpener;
class BarcodeReader;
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
class GlobalKeyboard;
class SettingsOpener;
class SettingsWindow;
class SurroundingTextReader;
struct SettingsServices;
class KeyboardMonitor;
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

// The spine of the running application: the start-up sequence, the wait
// for the session's input permission, the one way the program restarts
// itself, and the tray icon with its warning of a held keyboard.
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
        ScreenLockWatcher* screenLockWatcher = nullptr;   // locks reach the store
        UserDefaults* defaults = nullptr;
        SessionInfo* session = nullptr;
        LoginItem* loginItem = nullptr;
        // The item tools' services; a tool without its service is not offered.
        TextRecognizer* textRecognizer = nullptr;
        BarcodeReader* barcodeReader = nullptr;
        ApplicationOpener* applicationOpener = nullptr;
        MailComposer* mailComposer = nullptr;
        FileManager* fileManager = nullptr;        // the settings' folder and log buttons
        DesktopEntryIndex* applications = nullptr; // installed applications, for exclusions
        SurroundingTextReader* surroundingText = nullptr; // the text around a copied selection
        QString supportDir;
        QString tempDir;
        QString buildNumber;        // stands for the bundle's build version
        QString programPath;        // our own binary, for relaunch and autostart
        int accessibilityPollMs = 1000;
        int keyboardRetryStepMs = 1500;   // the n-th retry waits n steps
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
        // Last say over what the settings window is given (tests answer its
        // dialogs here).
        std::function<void(SettingsServices&)> adjustSettingsServices;
    };

    explicit AppDelegate(const Services& services, QObject* parent = nullptr);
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
    void addPendingWrite(std::function<void()> write);

    // The settings window, made on first use and kept; openAbout() opens
    // it on its About tab.
    void openSettings();
    void openAbout();
    // Setup runs again: the settings window goes, the program restarts
    // into its first-run flow.
    void handleRerunOnboarding();
    SettingsOpener* settingsOpener() const { return m_settingsOpener.get(); }

    QDateTime launchedAt() const { return m_launchedAt; }
    KeyboardMonitor* keyMonitor() const { return m_keyMonitor.get(); }
    PickerWindow* pickerWindow() const { return m_popoverWindow.get(); }
    // The item menu, preview and image tools; made with the picker.
    ItemTools* itemTools() const { return m_itemTools.get(); }
    QSystemTrayIcon* statusItem() const { return m_statusItem.get(); }
    SecureInputWatchdog* secureInputWatchdog() const { return m_secureInputWatchdog.get(); }
    QuickWipeShortcut* quickWipe() const { return m_quickWipe.get(); }

    // Opens the picker over the front application; made on first use and
    // kept for the rest of the run.
    void showPicker();
    void hidePicker();

    // Files the desktop asked us to open, at start or from a second start:
    // board archives (".qvboard", any letter case) are imported and opened.
    // Returns how many archives were taken.
    int openFiles(const QStringList& arguments);
    // Opens a saved board for its hotkeys.
    void openBoard(const Board& board);
    ClipboardManager* clipboardManager() const { return m_clipboardManager; }

Q_SIGNALS:
    // The session allows the keyboard gesture; the monitor is starting.
    void inputControlGranted();

private:
    // Everything after the build check: the store, the tray, the keyboard.
    void finishLaunching();
    void checkAccessibilityAndStart();
    void startKeyboardMonitor();
    void setUpStatusItem();
    void rebuildMenu();
    void updateMenuBarIcon();
    void startSecureInputWatchdog();
    std::optional<bool> keyboardHeldByAnotherProgram() const;
    void startQuickWipeMonitor();
    void stopQuickWipeMonitor();
    void offerAppRestart(const QString& reason);
    void connectNotifications();
    std::unique_ptr<SettingsWindow> makeSettingsWindow();
    void watchStoredFiles();

    Services m_services;
    QDateTime m_launchedAt;
    ClipboardManager* m_clipboardManager = nullptr;
    QTimer m_accessibilityCheckTimer;
    bool m_needsRelaunchForCleanEventTap = false;
    int m_eventTapRetryCount = 0;
    bool m_shortcutTakenReported = false;
    std::unique_ptr<KeyboardMonitor> m_keyMonitor;
    std::unique_ptr<ItemTools> m_itemTools;
    std::unique_ptr<PickerWindow> m_popoverWindow;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    std::unique_ptr<QMenu> m_statusMenu;
    StatusMenu* m_statusMenuBuilder = nullptr;
    std::unique_ptr<SecureInputWatchdog> m_secureInputWatchdog;
    std::unique_ptr<QuickWipeShortcut> m_quickWipe;
    std::unique_ptr<SettingsOpener> m_settingsOpener;
    QList<std::function<void()>> m_pendingWrites;
    std::unique_ptr<StorageNotices> m_storageNotices;
};

} // namespace quorvane
