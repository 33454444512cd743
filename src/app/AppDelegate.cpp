#include "app/AppDelegate.h"


#include "settings/AppearanceSetting.h"

#include "app/AppInfo.h"
#include "app/BugReportOpener.h"
#include "app/OpenBoardGuard.h"
#include "ui/AppNotifications.h"
#include "app/KeyboardMonitor.h"
#include "app/OwnWindowTargets.h"
#include "app/PasteLineHost.h"
#include "app/PasteQueue.h"
#include "picker/PickerDialogState.h"
#include "app/QueueBadgeWindow.h"
#include "app/QuickWipeShortcut.h"
#include "app/SecureInputWatchdog.h"
#include "app/SettingsOpener.h"
#include "app/StatusIcon.h"
#include "app/StatusMenu.h"
#include "app/StorageNotices.h"
#include "app/TrayIconShown.h"
#include "ui/AppIcon.h"
#include "ui/Motion.h"
#include "ui/Theme.h"
#include "ui/Toast.h"
#include "boards/Board.h"
#include "boards/BoardSession.h"
#include "boards/BoardStore.h"
#include "boards/ui/BoardArchivePanels.h"
#include "boards/ui/BoardOverlayWindow.h"
#include "boards/panel/FocusableBoardPanel.h"
#include "picker/PickerWindow.h"
#include "picker/actions/ItemTools.h"
#include "platform/DesktopAnimations.h"
#include "platform/LoginItem.h"
#include "platform/SurroundingTextReader.h"
#include "platform/ScreenLockWatcher.h"
#include "platform/GlobalKeyboard.h"
#include "platform/SessionInfo.h"
#include "platform/UserDefaults.h"
#include "settings/backup/HistoryArchive.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "platform/MachineFacts.h"
#include "report/core/HealthSnapshot.h"
#include "ui/AppNotifications.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QUrl>

namespace quorvane {

namespace {

const QString kLastBootedBuildVersion = QStringLiteral("lastBootedBuildVersion");
const QString kHasSetInitialLoginItem = QStringLiteral("hasSetInitialLoginItem");
constexpr int kMaxKeyboardRetries = 5;

} // namespace

AppDelegate::AppDelegate(const Services& services, const Parts& parts, QObject* parent)
    : QObject(parent), m_services(services), m_launchedAt(QDateTime::currentDateTimeUtc())
    , m_statusMenuBuilder(parts.statusMenu), m_settingsOpener(parts.settingsOpener), m_keyboard(parts.keyboard)
    , m_pastes(parts.pastes), m_ownWindowTargets(parts.ownWindowTargets)
{
    m_accessibilityCheckTimer.setInterval(m_services.accessibilityPollMs);
    if (!m_services.notifyUser)
        m_services.notifyUser = &UserNotice::show;
    if (!m_services.askRestart)
        m_services.askRestart = &UserNotice::askRestart;
    // Every window's frame, the window switcher and the task bar show the
    // logo.
    QApplication::setWindowIcon(AppIcon::icon());
    if (!m_services.notifyTray) {
        m_services.notifyTray = [this](const QString& title, const QString& text) {
            if (m_statusItem && m_statusItem->isVisible() && QSystemTrayIcon::isSystemTrayAvailable()
                && QSystemTrayIcon::supportsMessages())
                m_statusItem->showMessage(title, text, QSystemTrayIcon::Warning);
            else
                m_services.notifyUser(NoticeKind::warning, title, text);
        };
    }
    if (!m_services.trayIconGeometry) {
        m_services.trayIconGeometry = [this]() -> std::optional<QRect> {
            if (!m_statusItem)
                return std::nullopt;
            const QRect geometry = m_statusItem->geometry();
            if (!geometry.isValid() || geometry.isEmpty())
                return std::nullopt;
            return geometry;
        };
    }
    // Told once the tray is up: problems found early in start-up wait for it.
    m_storageNotices = std::make_unique<StorageNotices>([this](const QString& title, const QString& text) {
        QMetaObject::invokeMethod(this, [this, title, text] { m_services.notifyTray(title, text); },
                                  Qt::QueuedConnection);
    });

    OnboardingHost::Services onboarding;
    onboarding.defaults = m_services.defaults;
    onboarding.session = m_services.session;
    onboarding.keyboard = m_keyboard;
    onboarding.compositor = m_services.compositor;
    onboarding.desktops = m_services.windowDesktops;
    onboarding.clock = m_services.clock;
    onboarding.trayIconGeometry = m_services.trayIconGeometry;
    onboarding.keyMonitor = [this] { return m_keyMonitor.get(); };
    onboarding.relaunch = [this](const QString& reason, double delaySeconds) { relaunchApp(reason, delaySeconds); };
    onboarding.completed = [this] {
        // A monitor already holding its grab is kept; otherwise it starts now
        // (or its wait for the session does).
        if (!m_keyMonitor || !m_keyMonitor->isGrabInPlace())
            checkAccessibilityAndStart();
        rebuildMenu();
        releaseBoardArchives();
    };
    onboarding.closedUnfinished = [this] { releaseBoardArchives(); };
    m_onboarding = std::make_unique<OnboardingHost>(std::move(onboarding));

    BugReportOpener::Services reports;
    reports.keyboard = m_keyboard;
    reports.defaults = m_services.defaults;
    reports.machine = m_services.machine;
    reports.mail = m_services.mailComposer;
    reports.stateSnapshot = [self = QPointer<AppDelegate>(this)] { return self ? self->stateSnapshot() : QString(); };
    m_bugReports = std::make_unique<BugReportOpener>(std::move(reports));
}

void AppDelegate::openSettings()
{
    Q_EMIT AppNotifications::shared().dismissPicker();
    m_settingsOpener->openSettings();
}

void AppDelegate::openAbout()
{
    openSettings();
    Q_EMIT AppNotifications::shared().openSettingsAbout();
}

void AppDelegate::handleRerunOnboarding()
{
    m_settingsOpener->closeAndForget();
    m_onboarding->forgetCompletion();
    DiagnosticLogger::shared().log(QStringLiteral("RERUN_SETUP_RELAUNCH"));
    relaunchApp(QStringLiteral("rerun_setup"), 0.2);
}

void AppDelegate::addPendingWrite(std::function<void()> write) { m_pendingWrites.append(std::move(write)); }

void AppDelegate::completePendingWrites()
{
    if (m_clipboardManager)
        m_clipboardManager->flushPendingSave();
    // The last change of the board library reaches the disk.
    if (BoardStore::exists())
        BoardStore::shared().drain();
    for (const auto& write : std::as_const(m_pendingWrites))
        write();
    // Last: what the writes above changed in the settings is on disk too.
    if (m_services.defaults)
        m_services.defaults->flush();
}

void AppDelegate::quitFromMenu()
{
    QPointer<AppDelegate> self(this);
    quitAfterOpenBoard([self] {
        if (!self)
            return;
        if (self->m_services.quit)
            self->m_services.quit();
        else
            QCoreApplication::exit(0);
    });
}

void AppDelegate::abandonBoardCopies()
{
    if (!BoardStore::exists())
        return;
    BoardStore::shared().copier().abandon();
    // A library still being read was not changed: its reading ends too.
    BoardStore::shared().stopReading();
}

AppDelegate::~AppDelegate()
{
    m_bugReports.reset();
    // The first-run window turns the practice off as it goes.
    m_onboarding->dropWelcome();
    if (m_services.defaults)
        m_services.defaults->setWriteFailureHandler({});
    // The store outlives us; the reader it was given does not.
    if (m_clipboardManager && ClipboardManager::exists() && &ClipboardManager::shared() == m_clipboardManager)
        m_clipboardManager->stopSurroundingTextCapture();
    if (m_keyMonitor)
        m_keyMonitor->stopMonitoring();
    // The picker holds the monitor; it goes first.
    m_popoverWindow.reset();
    // The board panel outlives us (one per process) but reads our settings.
    m_panelKeys.reset();
    BoardOverlayWindow::shared().release();
    // The board session is one per process too: the paster we gave it
    // calls on us.
    if (m_clipboardManager)
        BoardSession::shared().setPaster({});
    // So do toasts and the badge, which were told where the user works.
    Toast::shared().setFrontApplication(nullptr);
    QueueBadgeWindow::shared().setFrontApplication(nullptr);
}

bool AppDelegate::applicationDidFinishLaunching()
{
    DiagnosticLogger& logger = DiagnosticLogger::shared();
    UserDefaults& defaults = *m_services.defaults;

    logger.logStartup();
    watchStoredFiles();
    HistoryArchive::sweepStaleTempArtifacts(m_services.tempDir);
    if (!m_services.workDir.isEmpty())
        HistoryArchive::sweepStaleTempArtifacts(m_services.workDir);
    logger.log(QStringLiteral("APP_LAUNCH"), {{QStringLiteral("version"), AppInfo::appVersion()},
                                              {QStringLiteral("translocated"), QStringLiteral("no")}});

    // A new build relaunches once, so that nothing of the old one lingers.
    const QString current = m_services.buildNumber.isEmpty() ? QStringLiteral("0") : m_services.buildNumber;
    const std::optional<QString> stored = defaults.stringValue(kLastBootedBuildVersion);
    defaults.set(kLastBootedBuildVersion, current);
    if (stored && *stored != current) {
        logger.log(QStringLiteral("VERSION_CHANGE"), {{QStringLiteral("from"), *stored}, {QStringLiteral("to"), current}});
        // Should the new process not start, this one carries on: it holds
        // the single-instance socket, so it must be the whole program.
        if (relaunchApp(QStringLiteral("version_change"), 0.5, [this] { finishLaunching(); }))
            return false;
    }
    finishLaunching();
    return true;
}

void AppDelegate::finishLaunching()
{
    DiagnosticLogger& logger = DiagnosticLogger::shared();
    UserDefaults& defaults = *m_services.defaults;

    ClipboardManager::Services store{m_services.pasteboard, m_services.frontApplication, m_services.defaults,
                                     nullptr, m_services.supportDir, {}};
    store.surroundingText = m_services.surroundingText;
    store.userFolders = m_services.userFolders;
    // The tray and the gesture come up before a long history is read.
    store.loadHistoryInBackground = true;
    store.historyReadWhenAsked = true;
    m_clipboardManager = &ClipboardManager::create(store);
    Q_EMIT storeCreated(m_clipboardManager);

    if (const auto keptAside = m_clipboardManager->historyKeptAsidePath())
        m_storageNotices->historyKeptAside(*keptAside);
    connect(m_clipboardManager, &ClipboardManager::historyKeptAside, this,
            [this](const QString& path) { m_storageNotices->historyKeptAside(path); });
    connect(m_clipboardManager, &ClipboardManager::historySaveFailed, this, [this](const QString& error) {
        m_storageNotices->historyNotSaved(error, m_clipboardManager->clipboardHistoryDir());
    });
    connect(&BoardOverlayWindow::shared(), &BoardOverlayWindow::windowChanged, this, [this](QWidget* window) {
        if (m_ownWindowTargets)
            m_ownWindowTargets->setBoardPanelWindow(window);
        // Keys typed right after a row's paste reach the panel until the
        // keyboard is held for it: they are handed on to the line.
        m_panelKeys.reset();
        if (window && m_pastes) {
            PasteLineHost* pastes = m_pastes;
            m_panelKeys = std::make_unique<KeysAfterPaste>(
                window, [pastes](QKeyCombination key, quint64 serverTime) { pastes->line().typeOn(key, serverTime); });
        }
    });
    // A row of the board panel pastes into the program the user works in
    // beneath it, through the same line as every other paste.
    // Without the line, the row's item goes on the clipboard, to be pasted
    // by hand.
    BoardSession::shared().setPaster([this](const BoardSession::HotkeyPaste& paste) {
        if (!m_pastes) {
            const BoardSession::Content content = BoardSession::contentFor(paste);
            if (const auto* payload = std::get_if<PasteboardPayload>(&content))
                m_clipboardManager->writeOwn(*payload);
            else
                Toast::show(std::get<QString>(content), Toast::Style::problem);
            return;
        }
        const KeyboardOwner::Place place = m_keyboard ? m_keyboard->userProgramPlace() : KeyboardOwner::Place();
        const quint64 inputTime = m_panelKeys ? m_panelKeys->lastInputTime() : 0;
        const std::vector<quint64> handedOn =
            m_pastes->paste(PasteRequest::Kind::panelRow, [paste] { return BoardSession::contentFor(paste); }, place,
                            inputTime);
        if (m_panelKeys)
            m_panelKeys->handOn(handedOn, PasteLine::Timings().handOverWait);
    });

    // The appearance follows its setting from now on; notices of the store
    // (capture resumed by itself) show as toasts.
    Theme::apply(appearanceFor(m_clipboardManager->settings().appearanceMode));
    // A desktop with its animations turned off gets no motion from us either.
    Motion::setAnimationsOff(DesktopAnimations().turnedOffInFiles());
    connect(m_clipboardManager, &ClipboardManager::settingsChanged, this,
            [this] { Theme::apply(appearanceFor(m_clipboardManager->settings().appearanceMode)); });
    if (m_services.compositor) {
        Toast::shared().setCompositor(m_services.compositor);
        QueueBadgeWindow::shared().setCompositor(m_services.compositor);
    }
    QueueBadgeWindow::shared().setWindowDesktops(m_services.windowDesktops);
    // Both open on the screen of the window the user works in.
    Toast::shared().setFrontApplication(m_services.frontApplication);
    QueueBadgeWindow::shared().setFrontApplication(m_services.frontApplication);
    connect(m_clipboardManager, &ClipboardManager::noticeRequested, this, [](const QString& text) { Toast::show(text); });
    // A paste that could not be made says why, as a board key does.
    connect(m_clipboardManager, &ClipboardManager::pasteRefused, this,
            [](const QString& text) { Toast::show(text, Toast::Style::problem); });

    // The store decides from its setting whether a lock clears the clipboard.
    if (ScreenLockWatcher* watcher = m_services.screenLockWatcher) {
        connect(watcher, &ScreenLockWatcher::screenLocked, m_clipboardManager, &ClipboardManager::handleScreenLocked);
        watcher->start();
        const QStringList sources = watcher->watchedSources();
        logger.log(QStringLiteral("SCREEN_LOCK_WATCH"),
                   {{QStringLiteral("sources"), sources.isEmpty() ? QStringLiteral("none") : sources.join(QLatin1Char(','))}});
    }

    setUpStatusItem();
    startSecureInputWatchdog();

    // The quick wipe follows its setting, from the stored value on.
    QuickWipeShortcut::Services wipe;
    wipe.store = m_clipboardManager;
    wipe.confirm = m_services.confirmClearAll;
    m_quickWipe = std::make_unique<QuickWipeShortcut>(wipe);
    const auto followQuickWipeSetting = [this] {
        if (m_clipboardManager->settings().quickWipeShortcutEnabled)
            startQuickWipeMonitor();
        else
            stopQuickWipeMonitor();
    };
    connect(m_clipboardManager, &ClipboardManager::settingsChanged, this, followQuickWipeSetting);
    followQuickWipeSetting();

    // Marked done only once the entry is written: a failure (a full disk, a
    // folder we may not write) is tried again at the next start.
    if (!defaults.boolValue(kHasSetInitialLoginItem).value_or(false) && m_services.loginItem
        && !m_services.programPath.isEmpty()) {
        QString error;
        if (m_services.loginItem->registerProgram(m_services.programPath, &error))
            defaults.set(kHasSetInitialLoginItem, true);
        else
            logger.logError(QStringLiteral("login_item_register"), error);
    }

    const OnboardingHost::Start start = m_onboarding->startingPoint();
    if (start == OnboardingHost::Start::done) {
        logger.log(QStringLiteral("STARTUP_CHECK"), {{QStringLiteral("onboarding"), QStringLiteral("completed")}});
        checkAccessibilityAndStart();
        return;
    }
    const bool resume = start == OnboardingHost::Start::practice;
    logger.log(QStringLiteral("ONBOARDING"),
               {{QStringLiteral("step"),
                 resume ? QStringLiteral("resuming_at_ready_after_relaunch") : QStringLiteral("showing_welcome")}});
    checkAccessibilityAndStart();
    m_onboarding->showWelcome(resume);
}

void AppDelegate::startBackgroundChecks()
{
    if (m_clipboardManager)
        m_clipboardManager->startHistoryRead();
    if (!Motion::animationsOff())
        DesktopAnimations().askGnome([](bool off) {
            if (off)
                Motion::setAnimationsOff(true);
        });
    Q_EMIT startedUp();
}

void AppDelegate::watchStoredFiles()
{
    UserDefaults& defaults = *m_services.defaults;
    if (const auto problem = defaults.loadProblem())
        m_storageNotices->settingsKeptAside(*problem, defaults.filePath());
    defaults.setWriteFailureHandler([this, &defaults](const QString& error) {
        m_storageNotices->settingsNotSaved(error, defaults.filePath());
    });
}

void AppDelegate::checkAccessibilityAndStart()
{
    DiagnosticLogger& logger = DiagnosticLogger::shared();
    if (m_services.session->isInputControlGranted()) {
        logger.log(QStringLiteral("ACCESSIBILITY"), {{QStringLiteral("status"), QStringLiteral("granted")}});
        startKeyboardMonitor();
        return;
    }
    logger.log(QStringLiteral("ACCESSIBILITY"), {{QStringLiteral("status"), QStringLiteral("revoked")}});
    // An X11 session does not change under a running program; the poll
    // stays for the cases where the grant arrives late.
    disconnect(&m_accessibilityCheckTimer, nullptr, this, nullptr);
    connect(&m_accessibilityCheckTimer, &QTimer::timeout, this, [this] {
        if (!m_services.session->isInputControlGranted())
            return;
        m_accessibilityCheckTimer.stop();
        DiagnosticLogger& log = DiagnosticLogger::shared();
        log.log(QStringLiteral("ACCESSIBILITY"), {{QStringLiteral("status"), QStringLiteral("granted")}});
        if (!m_onboarding->isCompleted()) {
            m_onboarding->grantArrivedDuringSetup();
            log.log(QStringLiteral("ACCESSIBILITY_GRANTED"), {{QStringLiteral("context"), QStringLiteral("onboarding_in_progress")},
                                                              {QStringLiteral("action"), QStringLiteral("defer_relaunch")}});
            return;
        }
        log.log(QStringLiteral("ACCESSIBILITY_RELAUNCH"), {{QStringLiteral("reason"), QStringLiteral("mid_session_grant")}});
        relaunchApp(QStringLiteral("mid_session_grant"), 0.5);
    });
    m_accessibilityCheckTimer.start();
}

void AppDelegate::startKeyboardMonitor()
{
    Q_EMIT inputControlGranted();
    if (!m_services.keyboard || !m_pastes)
        return;
    if (m_keyMonitor) {
        m_keyMonitor->stopMonitoring();
        m_keyMonitor.reset();
    }

    KeyboardMonitor::Services s;
    s.keyboard = m_services.keyboard;
    s.pasteLine = &m_pastes->line();
    s.pasteQueue = &PasteQueue::shared();
    s.boardSession = &BoardSession::shared();
    s.dialogState = &PickerDialogState::shared();
    s.pickerWindowVisible = &PickerWindow::isOnScreen;
    if (OwnWindowTargets* targets = m_ownWindowTargets) {
        s.ownWindowTarget = [targets](const GlobalKeyboard::FocusedWindow& focused) { return targets->targetFor(focused); };
        s.programBeneath = [targets] { return targets->programBeneath(); };
        s.keyboardReturnsTo = [targets](const GlobalKeyboard::FocusedWindow& focused) {
            return targets->keyboardReturnsTo(focused);
        };
    }
    m_keyMonitor = std::make_unique<KeyboardMonitor>(s);
    if (m_ownWindowTargets)
        m_ownWindowTargets->setBoardPanelWindow(BoardOverlayWindow::shared().window());

    QPointer<AppDelegate> self(this);
    m_keyMonitor->onShowPicker = [self] {
        if (!self)
            return;
        self->m_onboarding->gestureHeld();
        self->showPicker();
    };
    m_keyMonitor->onCmdVTap = [self] {
        if (self)
            self->m_onboarding->showFirstUseHintIfNeeded();
    };
    m_keyMonitor->onHidePicker = [self] {
        if (self)
            self->hidePicker();
    };
    // Escape while something lies over the picker: the picker closes the
    // top one (a preview, a dialog, a question) and stays.
    m_keyMonitor->onDismissDialogs = [self] {
        if (self && self->m_popoverWindow)
            self->m_popoverWindow->handleEscape();
    };
    // The badge follows the queue's steps: on to the next item, done, or
    // cancelled with Escape.
    m_keyMonitor->onQueueAdvanced = [] { QueueBadgeWindow::shared().update(); };
    m_keyMonitor->onQueueCompleted = [] { QueueBadgeWindow::shared().showDone(); };
    m_keyMonitor->onQueueStopped = [] { QueueBadgeWindow::shared().dismiss(); };
    m_keyMonitor->onAccessibilityRevoked = [self] {
        if (!self)
            return;
        DiagnosticLogger::shared().log(
            QStringLiteral("Accessibility revoked \u2014 keyboard monitor stopped, polling for re-grant"));
        self->hidePicker();
        self->checkAccessibilityAndStart();
    };
    // Told once, not on every retry; a later success allows telling again.
    m_keyMonitor->onShortcutTaken = [self](const QString& message) {
        if (!self || self->m_shortcutTakenReported)
            return;
        self->m_shortcutTakenReported = true;
        self->m_services.notifyUser(NoticeKind::warning, QStringLiteral("Shortcut Taken"), message);
    };
    m_keyMonitor->onQuickWipe = [self] {
        if (self && self->m_quickWipe)
            self->m_quickWipe->presentConfirmation();
    };
    m_keyMonitor->setQuickWipeWatched(m_quickWipe && m_quickWipe->isWatching());

    const bool ok = m_keyMonitor->startMonitoring();
    DiagnosticLogger::shared().logEventTapResult(ok, m_eventTapRetryCount);
    if (ok) {
        m_eventTapRetryCount = 0;
        m_shortcutTakenReported = false;
        return;
    }
    // The retries below pick the shortcut up if the other program lets it go.
    if (!m_services.session->isInputControlGranted())
        return;
    if (m_eventTapRetryCount >= kMaxKeyboardRetries) {
        DiagnosticLogger::shared().logError(QStringLiteral("event_tap_exhausted"),
                                            QStringLiteral("Failed after %1 retries").arg(kMaxKeyboardRetries));
        m_eventTapRetryCount = 0;
        offerAppRestart(m_keyMonitor->startFailureMessage());
        return;
    }
    const int attempt = ++m_eventTapRetryCount;
    DiagnosticLogger::shared().logEventTapRetry(attempt, kMaxKeyboardRetries);
    QTimer::singleShot(attempt * m_services.keyboardRetryStepMs, this, [self] {
        if (self)
            self->startKeyboardMonitor();
    });
}

void AppDelegate::showPicker()
{
    if (m_onboarding->gestureMode()) {
        // The hold belongs to the practice step: it is told, the picker stays shut.
        DiagnosticLogger::shared().log(QStringLiteral("ONBOARDING_GESTURE_DETECTED"));
        if (m_keyMonitor)
            m_keyMonitor->resetPickerState();
        Q_EMIT AppNotifications::shared().onboardingGestureDetected();
        return;
    }
    DiagnosticLogger::shared().logPickerOpened(static_cast<int>(m_clipboardManager->items().size()));
    // A hold before the icon is in the tray need not wait for it.
    m_clipboardManager->startHistoryRead();
    if (!m_popoverWindow) {
        if (!m_pickerServices)
            return;
        m_popoverWindow = std::make_unique<PickerWindow>(*m_pickerServices);
        if (PasteLineHost* pastes = m_pastes) {
            m_popoverWindow->setPaster(
                [pastes](const PasteboardPayload& payload, const KeyboardOwner::Place& place, quint64 inputTime) {
                    return pastes->paste(PasteRequest::Kind::pick, [payload]() -> PasteContent { return payload; },
                                         place, inputTime);
                });
            m_popoverWindow->setKeyForwarder(
                [pastes](QKeyCombination key, quint64 serverTime) { pastes->line().typeOn(key, serverTime); });
        } else {
            // No line to type the stroke: the pick waits on the clipboard.
            ClipboardManager* store = m_clipboardManager;
            m_popoverWindow->setPaster([store](const PasteboardPayload& payload, const KeyboardOwner::Place&, quint64) {
                store->writeOwn(payload);
                return std::vector<quint64>();
            });
        }
        QPointer<AppDelegate> self(this);
        m_popoverWindow->onDismiss = [self](quint64 closedAt) {
            if (self && self->m_keyMonitor)
                self->m_keyMonitor->pickerClosed(closedAt);
        };
        connect(m_popoverWindow.get(), &PickerWindow::openSettingsRequested, this, &AppDelegate::openSettings);
        connect(m_popoverWindow.get(), &PickerWindow::openTranslationSettingsRequested, this, [this] {
            openSettings();
            Q_EMIT AppNotifications::shared().openSettingsAI();
        });
    }
    m_popoverWindow->showPicker();
    // The keys typed while the picker was being asked for go into it once
    // it has the keyboard.
    if (m_keyMonitor)
        m_keyMonitor->pickerHoldsKeyboard(m_popoverWindow->windowId());
}

void AppDelegate::setPickerParts(const PickerWindow::Services& services, ItemTools* itemTools)
{
    m_pickerServices = services;
    m_itemTools = itemTools;
}

void AppDelegate::hidePicker()
{
    if (m_popoverWindow)
        m_popoverWindow->hidePicker();
}

int AppDelegate::openFiles(const QStringList& arguments)
{
    // Only the open first-run window holds them back: once the user closed
    // it, nothing would ever let them through before the next start.
    const bool onboarding = m_onboarding->isInProgress();
    int taken = 0;
    for (const QString& argument : arguments) {
        const QUrl url(argument);
        const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
        if (!path.endsWith(QStringLiteral(".qvboard"), Qt::CaseInsensitive))
            continue;
        // Asked for, so answered: a board file that is not there is said
        // so, and nothing else opens in its place.
        ++taken;
        if (!QFileInfo(path).isFile()) {
            DiagnosticLogger::shared().log(QStringLiteral("BOARD_FILE_NOT_FOUND"));
            if (m_services.notifyUser)
                m_services.notifyUser(NoticeKind::warning, QStringLiteral("Board File Not Found"),
                                      QStringLiteral("\u201C%1\u201D couldn't be found. It may have been moved, "
                                                     "renamed or deleted.")
                                          .arg(QFileInfo(path).fileName()));
            continue;
        }
        const QString absolute = QFileInfo(path).absoluteFilePath();
        if (onboarding) {
            // Kept until the first-run window is done, then imported.
            if (!m_pendingBoardArchives.contains(absolute))
                m_pendingBoardArchives.append(absolute);
            continue;
        }
        importBoardArchive(absolute);
    }
    if (onboarding && taken > 0)
        DiagnosticLogger::shared().log(QStringLiteral("BOARD_IMPORT_DEFERRED_ONBOARDING"));
    return taken;
}

void AppDelegate::importBoardArchive(const QString& path)
{
    QPointer<AppDelegate> self(this);
    BoardArchivePanels::shared().runImport(path, [self](const Board& board) {
        if (self)
            self->openBoard(board);
    });
}

void AppDelegate::openBoard(const Board& board)
{
    replaceOpenBoard([board] {
        BoardSession& session = BoardSession::shared();
        session.loadFromBoard(board);
        session.start();
        BoardOverlayWindow::shared().show();
    });
}

void AppDelegate::handleReopen()
{
    // Before the store exists (a relaunch is pending) there is nothing to show.
    if (m_clipboardManager)
        showPicker();
}

void AppDelegate::openStatusMenu()
{
    if (m_statusMenu)
        m_statusMenu->popup(QCursor::pos());
}

void AppDelegate::offerAppRestart(const QString& reason)
{
    QPointer<AppDelegate> self(this);
    QMetaObject::invokeMethod(this, [self, reason] {
        if (!self)
            return;
        const QString text = reason + QStringLiteral("\n\nClick \"Restart Now\" to relaunch Quorvane.");
        if (self->m_services.askRestart(QStringLiteral("Quorvane Needs to Restart"), text))
            self->relaunchApp(QStringLiteral("user_restart_button"), 0.1);
    }, Qt::QueuedConnection);
}

void AppDelegate::setUpStatusItem()
{
    m_statusItem = std::make_unique<QSystemTrayIcon>();
    m_statusMenu = std::make_unique<QMenu>();
    // Built again each time it opens, so that it shows the state of then.
    connect(m_statusMenu.get(), &QMenu::aboutToShow, this, &AppDelegate::rebuildMenu);
    m_statusMenu->setAccessibleName(QStringLiteral("Quorvane"));
    rebuildMenu();
    m_statusItem->setContextMenu(m_statusMenu.get());
    // A left click opens the same menu as a right click: the tray icon is
    // the program's one way in.
    connect(m_statusItem.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            openStatusMenu();
    });
    updateMenuBarIcon();
    // The history's read and what takes a program run or a round trip wait
    // until the icon is in the tray (the gesture is set up before the event
    // loop runs): the tray host embeds it meanwhile with the processor to
    // itself. Whatever needs their answer copes without it.
    m_trayShown = std::make_unique<TrayIconShown>([this] { m_statusItem->show(); }, std::chrono::milliseconds(500),
                                                  [this] { startBackgroundChecks(); });
}

void AppDelegate::updateMenuBarIcon()
{
    if (!m_statusItem)
        return;
    const bool blocked = m_secureInputWatchdog && m_secureInputWatchdog->isWarningActive();
    m_statusItem->setIcon(StatusIcon::icon(blocked));
    m_statusItem->setToolTip(StatusIcon::toolTip(blocked, KeyboardMonitor::secureInputHolderName()));
}

void AppDelegate::startSecureInputWatchdog()
{
    SecureInputWatchdog::Probes probes;
    probes.clock = m_services.clock;
    probes.timings.interval = std::chrono::milliseconds(m_services.secureInputCheckMs);
    probes.keyboardHeld = [this] { return keyboardHeldByAnotherProgram(); };
    probes.grabInPlace = [this]() -> std::optional<bool> {
        if (!m_keyMonitor)
            return std::nullopt;
        return m_keyMonitor->isGrabInPlace();
    };
    probes.inputControlGranted = [this] { return m_services.session && m_services.session->isInputControlGranted(); };
    m_secureInputWatchdog = std::make_unique<SecureInputWatchdog>(probes);
    connect(m_secureInputWatchdog.get(), &SecureInputWatchdog::warningChanged, this, &AppDelegate::updateMenuBarIcon);
    m_secureInputWatchdog->start();
}

std::optional<bool> AppDelegate::keyboardHeldByAnotherProgram() const
{
    GlobalKeyboard* keyboard = m_services.keyboard;
    if (!keyboard || !keyboard->isAvailable())
        return false;
    // Our own menus take the whole keyboard while they are open, as every
    // menu does on X11, and the keyboard cannot tell them from another
    // program's: while one of our windows or menus is in use, nothing is
    // concluded.
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget() || QApplication::activeWindow())
        return std::nullopt;
    return keyboard->otherWindowHoldsKeyboardGrab();
}

void AppDelegate::startQuickWipeMonitor()
{
    m_quickWipe->start();
    if (m_keyMonitor)
        m_keyMonitor->setQuickWipeWatched(true);
}

void AppDelegate::stopQuickWipeMonitor()
{
    m_quickWipe->stop();
    if (m_keyMonitor)
        m_keyMonitor->setQuickWipeWatched(false);
}

void AppDelegate::rebuildMenu()
{
    if (!m_statusMenu)
        return;
    StatusMenu::State state;
    state.inputControlGranted = m_services.session && m_services.session->isInputControlGranted();
    state.keyboardBlocked = keyboardHeldByAnotherProgram().value_or(false);
    state.keyboardHolder = KeyboardMonitor::secureInputHolderName();
    if (m_clipboardManager) {
        state.captureSnoozed = m_clipboardManager->isCaptureSnoozed();
        state.snoozedUntil = m_clipboardManager->captureSnoozedUntil();
        state.now = m_clipboardManager->clock().now();
    }
    m_statusMenuBuilder->build(*m_statusMenu, state);
}

bool AppDelegate::relaunchApp(const QString& reason, double delaySeconds, std::function<void()> onFailure)
{
    QTimer::singleShot(qRound(delaySeconds * 1000), this, [this, reason, onFailure = std::move(onFailure)] {
        // Everything waiting to be written is on disk before the new
        // process can read it.
        completePendingWrites();
        // The new process waits for this one to end before it takes over
        // the clipboard and the keyboard.
        const QStringList args{QStringLiteral("--after-pid"), QString::number(QCoreApplication::applicationPid())};
        if (!m_services.spawn || !m_services.spawn(m_services.programPath, args)) {
            // Quitting now would leave the user with no clipboard manager.
            DiagnosticLogger::shared().logError(QStringLiteral("relaunch_failed"), reason);
            if (onFailure)
                onFailure();
            return;
        }
        DiagnosticLogger::shared().log(QStringLiteral("RELAUNCH"), {{QStringLiteral("reason"), reason}});
        if (m_services.quit)
            m_services.quit();
    });
    return true;
}

void AppDelegate::openBugReport()
{
    Q_EMIT AppNotifications::shared().dismissPicker();
    hidePicker();
    m_bugReports->open();
}

void AppDelegate::releaseBoardArchives()
{
    for (const QString& path : std::exchange(m_pendingBoardArchives, {}))
        importBoardArchive(path);
}

QString AppDelegate::stateSnapshot() const
{
    HealthSnapshot::Facts f;
    f.programPath = m_services.programPath;
    f.homePath = QDir::homePath();
    f.inputControlGranted = m_services.session && m_services.session->isInputControlGranted();
    if (!m_keyMonitor)
        f.grab = HealthSnapshot::GrabState::monitorMissing;
    else
        f.grab = m_keyMonitor->isGrabInPlace() ? HealthSnapshot::GrabState::active : HealthSnapshot::GrabState::inactive;
    f.keyboardBlocked = m_secureInputWatchdog && m_secureInputWatchdog->isWarningActive();
    if (f.keyboardBlocked)
        f.keyboardHolder = KeyboardMonitor::secureInputHolderName();
    f.now = QDateTime::currentDateTimeUtc();
    if (m_clipboardManager) {
        const StoreSettings& settings = m_clipboardManager->settings();
        f.items = m_clipboardManager->items().size();
        f.pins = m_clipboardManager->quickPins().size();
        f.snippets = m_clipboardManager->pinnedItems().size();
        f.captureSnoozedUntil = m_clipboardManager->captureSnoozedUntil();
        f.now = m_clipboardManager->clock().now();
        f.saveHistoryToDisk = settings.saveHistoryToDisk;
        f.retention = rawValue(settings.retentionPeriod);
        f.respectPrivacyMarkers = settings.respectPrivacyMarkers;
        f.excludePasswordManagers = settings.excludePasswordManagers;
        f.clearOnScreenLock = settings.clearOnScreenLock;
        f.quickWipe = settings.quickWipeShortcutEnabled;
        f.ai = settings.aiFeaturesEnabled;
        f.suggestions = settings.suggestSnippets;
    }
    if (BoardStore::exists())
        f.boards = BoardStore::shared().boards().size();
    f.autostart = m_services.loginItem && m_services.loginItem->isRegistered();
    if (m_services.machine)
        f.keyboardLayout = m_services.machine->keyboardLayout();
    f.locale = QLocale().name();
    f.launchedAt = m_launchedAt;
    return HealthSnapshot::text(f);
}

} // namespace quorvane
