#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QWidget;

namespace quorvane {

class BoardStore;
class ClipboardManager;
class LLMClassifier;
class TranslationEngines;
class Translator;
class DesktopEntryIndex;
class FileManager;
class LoginItem;
class SessionInfo;
class UserDefaults;
struct DesktopEntry;

// What the settings window and its tabs use of the rest of the program.
// Everything is main-thread only. The dialogs are callbacks so that tests
// answer them; the application leaves them empty to get the real ones.
struct SettingsServices {
    ClipboardManager* store = nullptr;
    UserDefaults* defaults = nullptr;

    // General tab.
    LoginItem* loginItem = nullptr;
    QString programPath;              // what the autostart entry starts
    SessionInfo* session = nullptr;   // whether the X11 input features work here
    int inputCheckIntervalMs = 1000;  // their poll while the tab is shown

    // Privacy tab.
    DesktopEntryIndex* applications = nullptr; // installed applications, names and icons
    FileManager* fileManager = nullptr;
    QString supportDir;               // the data folder shown and opened
    QString logPath;                  // the diagnostic log revealed
    // Whether the text around a copy can be read in this session.
    std::function<bool()> surroundingTextAvailable;
    // Whether a lock of the screen can be heard in this session; unset:
    // it can.
    std::function<bool()> screenLockWatched;
    // Lets the user pick an installed application; none when cancelled.
    std::function<std::optional<DesktopEntry>(QWidget* parent)> chooseApplication;

    // About tab.
    QString version;
    // Opens the quick guide; without one the About tab offers no guide.
    std::function<void()> showQuickGuide;
    // Starts the first-run setup again.
    std::function<void()> rerunSetup;

    // Boards tab. Without loadSampleBoard the tab offers no sample board.
    std::function<void()> loadSampleBoard; // loads it, starts the session, shows the panel
    std::function<QString()> sampleFileContent;
    // Where to save the sample text; none when cancelled.
    std::function<std::optional<QString>(QWidget* parent)> chooseSampleFileLocation;

    // Backup tab. Offered with a temporary folder to work in; without a
    // board library the backups carry no boards.
    BoardStore* boards = nullptr;
    QString tempDir;                  // private (0700), on disk: the backups' working folders
    // Where to save a backup, proposing `fileName`; none when cancelled.
    std::function<std::optional<QString>(QWidget* parent, const QString& fileName)> chooseBackupDestination;
    // The backup to import; none when cancelled.
    std::function<std::optional<QString>(QWidget* parent)> chooseBackupToImport;

    // AI tab: offered once the local model and the translator exist.
    LLMClassifier* model = nullptr;
    Translator* translator = nullptr;
    TranslationEngines* translationEngines = nullptr;

    // Shared.
    std::function<void(const QString& message)> showToast;
    // A toast with the warning sign, for a request refused; showToast's
    // look when unset.
    std::function<void(const QString& message)> showProblem;
    std::function<void(const QUrl& url)> openUrl;
    // A warning that needs an answer (a failed save).
    std::function<void(QWidget* parent, const QString& message, const QString& informative)> showWarning;
};

} // namespace quorvane
