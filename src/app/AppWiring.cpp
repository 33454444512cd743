#include "app/AppWiring.h"

#include "ai/ItemAiRequests.h"
#include "ai/LLMClassifier.h"
#include "ai/TranslationAnchor.h"
#include "ai/TranslationEngines.h"
#include "ai/Translator.h"
#include "app/AppInfo.h"
#include "app/OpenBoardGuard.h"
#include "app/PasteQueue.h"
#include "app/QueueBadgeWindow.h"
#include "app/SettingsOpener.h"
#include "app/StatusMenu.h"
#include "app/StorageNotices.h"
#include "app/UserNotice.h"
#include "boards/Board.h"
#include "boards/BoardAssetThumbnail.h"
#include "boards/BoardSession.h"
#include "boards/BoardStore.h"
#include "boards/BoardTranslator.h"
#include "boards/ui/BoardArchivePanels.h"
#include "boards/ui/BoardOverlayWindow.h"
#include "picker/state/PickerTab.h"
#include "picker/PickerDialogState.h"
#include "picker/PickerViewModel.h"
#include "picker/actions/ItemTools.h"
#include "picker/preview/PreviewWindowController.h"
#include "platform/ChatModelClient.h"
#include "platform/ClipboardServer.h"
#include "platform/ProcessRunner.h"
#include "platform/ScreenLockWatcher.h"
#include "platform/SessionInfo.h"
#include "platform/SurroundingTextReader.h"
#include "platform/UserDefaults.h"
#include "settings/ApplicationChooser.h"
#include "settings/SettingsWindow.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "ui/AppNotifications.h"
#include "ui/FileChooser.h"
#include "ui/KeyboardOwner.h"
#include "app/OwnWindowTargets.h"
#include "app/PasteLineHost.h"
#include "ui/Toast.h"
#include "ui/WatchedClipboard.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWindow>

namespace quorvane {

namespace {

// Stand-ins when the application was given no model client or process
// runner: nothing answers, so nothing is ever available.
class NoChatModel : public ChatModelClient {
public:
    Cancel listModels(const QUrl&, int, std::function<void(ModelListing)> done) override
    {
        QTimer::singleShot(0, [done] { done({ModelListing::Outcome::failed, {}, QStringLiteral("no model client")}); });
        return [] {};
    }
    Cancel complete(const QUrl&, const QString&, const QString&, int, std::function<void(ChatCompletion)> done) override
    {
        QTimer::singleShot(0, [done] { done({false, {}, QStringLiteral("no model client"), false}); });
        return [] {};
    }
};

class NoProcesses : public ProcessRunner {
public:
    Cancel run(const QString&, const QStringList&, const QByteArray&, int,
               std::function<void(ProcessResult)> done) override
    {
        QTimer::singleShot(0, [done] { done(ProcessResult{}); });
        return [] {};
    }
    QString findProgram(const QString&) const override { return {}; }
};

void showToast(const QString& text) { Toast::show(text); }
// The board panel's notices tell of what the keys just did (an item moved,
// and with it its key): heard with the focus move, not after a redraw.
void showToastAtOnce(const QString& text) { Toast::showAtOnce(text); }
void showProblem(const QString& text) { Toast::show(text, Toast::Style::problem); }

// A shared face that still points at one of ours is cleared as ours go.
template <typename T>
void forgetShared(T* ours)
{
    if (ours && T::shared() == ours)
        T::setShared(nullptr);
}

} // namespace

AppWiring::AppWiring(const AppDelegate::Services& ports, QObject* parent)
    : QObject(parent), m_ports(ports)
{
    if (!m_ports.notifyUser)
        m_ports.notifyUser = &UserNotice::show;
    // One owner of the keyboard for every window: made first, gone last.
    m_keyboard = std::make_unique<KeyboardOwner>(m_ports.frontApplication);
    m_keyboard->setFocusOffers(m_ports.focusOffers);
    m_keyboard->setLog([](const QString& event, const QMap<QString, QString>& details) {
        DiagnosticLogger::shared().log(event, details);
    });
    // Every editor of a text pastes another program's copy as the
    // clipboard watch read it.
    WatchedClipboard::install(m_ports.pasteboard);
    m_statusMenu = std::make_unique<StatusMenu>();
    // The settings window is made when first asked for, from the services
    // made with the store; asked for earlier, there is none to show.
    m_settingsOpener = std::make_unique<SettingsOpener>(
        [this]() -> std::unique_ptr<SettingsWindow> {
            if (!m_settings.store)
                return nullptr;
            return std::make_unique<SettingsWindow>(m_settings);
        },
        *m_keyboard, m_ports.windowDesktops, m_ports.frontApplication);
    // Every paste goes through one line, on a thread of its own. Without a
    // display to serve the clipboard on there is no line: a pick goes on
    // the clipboard the pasteboard writes (Qt's, off X11).
    ClipboardServer* server = m_ports.pasteboard ? m_ports.pasteboard->server() : nullptr;
    if (m_ports.keyboard && server && server->isAvailable())
        m_pastes = std::make_unique<PasteLineHost>(*m_ports.keyboard, *m_ports.pasteboard, m_keyboard.get(),
                                                   m_ports.pasteLineOnItsOwnThread);
    m_ownWindowTargets = std::make_unique<OwnWindowTargets>(*m_keyboard);
    m_delegate = std::make_unique<AppDelegate>(
        m_ports, AppDelegate::Parts{m_statusMenu.get(), m_settingsOpener.get(), m_keyboard.get(), m_pastes.get(),
                                    m_ownWindowTargets.get()});
    connect(m_delegate.get(), &AppDelegate::storeCreated, this, [this](ClipboardManager* store) {
        buildAroundStore(*store);
    }, Qt::DirectConnection);
    wireNotifications();
    wireStatusMenu();
}

AppWiring::~AppWiring()
{
    // The windows go before the services they were given.
    m_settingsOpener->closeAndForget();
    m_delegate.reset();
    // The session is one per process; the next composition installs its own.
    if (m_boardTranslator) {
        BoardSession::shared().setBoardStore(nullptr);
    }
    m_itemTools.reset();
    forgetShared(m_boardTranslator.get());
    forgetShared(m_aiRequests.get());
    forgetShared(m_translationAnchor.get());
    forgetShared(m_translator.get());
    forgetShared(m_translationEngines.get());
    forgetShared(m_model.get());
    WatchedClipboard::install(nullptr);
}

void AppWiring::buildAroundStore(ClipboardManager& store)
{
    makePasteQueue(store);
    startAiFeatures(store);
    openBoardLibrary(store);
    makeItemTools(store);
    wirePanel(store);
    m_settings = makeSettingsServices(store);
    m_delegate->setPickerParts(pickerServices(store), m_itemTools.get());
}

void AppWiring::makePasteQueue(ClipboardManager& store)
{
    // The queue writes to the store and lives as long as it; the store asks
    // it whether a paste belongs to a running queue.
    auto* queue = new PasteQueue(store, &store);
    m_pasteQueue = queue;
    PasteQueue::setShared(queue);
    QueueBadgeWindow::shared().setQueue(queue);
    store.setPasteQueueActiveCheck([queue] { return queue->isActiveThreadSafe(); });
}

void AppWiring::startAiFeatures(ClipboardManager& store)
{
    ClipboardManager* s = &store;
    auto settings = [s] {
        const StoreSettings& current = s->settings();
        return ModelSettings{current.aiModelBaseUrl, current.aiModelName};
    };
    // With no client the model is never configured: every entry that needs
    // it reports itself unavailable.
    static NoChatModel noModel;
    static NoProcesses noProcesses;
    ChatModelClient* client = m_ports.chatModel ? m_ports.chatModel : &noModel;
    ProcessRunner* runner = m_ports.processRunner ? m_ports.processRunner : &noProcesses;
    m_model = std::make_unique<LLMClassifier>(client, settings, LLMClassifier::Timings{});
    LLMClassifier::setShared(m_model.get());
    m_translationEngines = std::make_unique<TranslationEngines>(
        runner, m_model.get(), [s] { return s->settings().apertiumProgram; });
    TranslationEngines::setShared(m_translationEngines.get());
    m_translator = std::make_unique<Translator>(m_ports.languageRecognizer, m_translationEngines.get());
    Translator::setShared(m_translator.get());
    m_translationAnchor = std::make_unique<TranslationAnchor>(m_translationEngines.get(), TranslationAnchor::Timings{});
    TranslationAnchor::setShared(m_translationAnchor.get());
    ItemAiRequests::Services ai;
    ai.store = s;
    ai.model = m_model.get();
    ai.translator = m_translator.get();
    ai.anchor = m_translationAnchor.get();
    m_aiRequests = std::make_unique<ItemAiRequests>(ai);
    ItemAiRequests::setShared(m_aiRequests.get());
    connect(m_aiRequests.get(), &ItemAiRequests::actionConfirmed, this,
            [](const QUuid& id) { Q_EMIT AppNotifications::shared().actionConfirmed(id); });
    // The probe and the list of language pairs run in the background once
    // start-up is over; a server that appears later is found when the AI
    // tab is opened, and a translation asked for before the list is in
    // lists the pairs first.
    connect(m_delegate.get(), &AppDelegate::startedUp, m_translationEngines.get(), [this] {
        m_model->refreshStatus();
        m_translationEngines->refresh();
    });
    // A model that turns up labels what the rules left without a kind.
    // Only when it turns up: a probe that finds it still there starts nothing.
    auto wasAvailable = std::make_shared<bool>(false);
    connect(m_model.get(), &LLMClassifier::statusChanged, m_aiRequests.get(), [this, wasAvailable] {
        const bool available = m_model->isAvailable();
        if (available && !*wasAvailable && !m_aiRequests->bulkPassRunning())
            m_aiRequests->bulkClassifyWithLLM();
        *wasAvailable = available;
    });
}

void AppWiring::openBoardLibrary(ClipboardManager& store)
{
    // The board library is read from now on, off the GUI thread; files of
    // boards that are gone, and of new boards never saved, are swept as
    // soon as it is in, before anything uses it.
    BoardStore& boards = BoardStore::create(m_ports.supportDir + QStringLiteral("/Boards"));
    BoardSession::shared().setBoardStore(&boards);
    BoardArchivePanels::Services archives;
    archives.library = &boards;
    archives.showNotice = showToast;
    m_archives = std::make_unique<BoardArchivePanels>(archives);
    BoardArchivePanels::setShared(m_archives.get());
    m_boardTranslator = std::make_unique<BoardTranslator>(&boards, &store, m_translator.get(), m_aiRequests.get());
    BoardTranslator::setShared(m_boardTranslator.get());
    boards.sweepOrphanAssetFoldersOnceLoaded([] { return QSet<QUuid>{BoardSession::shared().workingBoardId()}; });
    StorageNotices& notices = m_delegate->storageNotices();
    connect(&boards, &BoardStore::loaded, this, [&notices, &boards] {
        if (const auto keptAside = boards.keptAsidePath())
            notices.boardsKeptAside(*keptAside);
    });
    connect(&boards, &BoardStore::saveFailed, this, [&notices, folder = boards.baseDirectory()](const QString& error) {
        notices.boardsNotSaved(error, folder);
    });
}

void AppWiring::makeItemTools(ClipboardManager& store)
{
    ItemTools::Services tools;
    tools.store = &store;
    tools.textRecognizer = m_ports.textRecognizer;
    tools.barcodeReader = m_ports.barcodeReader;
    tools.qrEncoder = m_ports.qrEncoder;
    tools.segmenter = m_ports.segmenter;
    tools.opener = m_ports.applicationOpener;
    tools.frontApplication = m_ports.frontApplication;
    tools.mail = m_ports.mailComposer;
    tools.tempDir = m_ports.tempDir;
    tools.urls = m_ports.urlOpener;
    tools.fileManager = m_ports.fileManager;
    tools.folders = m_ports.userFolders;
    tools.notesAndReminders = m_ports.notesAndReminders;
    tools.contentEditor = true; // "Edit…" opens the picker's content editor
    tools.keyboard = m_keyboard.get();
    QPointer<AppDelegate> delegate(m_delegate.get());
    // A picker fading out is on its way out: nothing is placed over it, and
    // no keyboard is handed back to it.
    tools.pickerWindow = [delegate]() -> QWindow* {
        QWidget* picker = delegate && delegate->pickerWindow() ? delegate->pickerWindow()->window() : nullptr;
        return picker && picker->isVisible() && PickerWindow::isOnScreen() ? picker->windowHandle() : nullptr;
    };
    m_itemTools = std::make_unique<ItemTools>(tools);
    // While a preview is up, Escape closes it rather than the picker.
    connect(&m_itemTools->preview(), &PreviewWindowController::showingChanged, this,
            [](bool showing) { PickerDialogState::shared().setPreviewShown(showing); });
}

void AppWiring::wirePanel(ClipboardManager& store)
{
    // The board panel opens over the front program and hands its keyboard
    // back to it; its Quick Look is the item tools' preview.
    BoardOverlayWindow::Services panel;
    panel.defaults = m_ports.defaults;
    panel.frontApplication = m_ports.frontApplication;
    panel.keyboard = m_keyboard.get();
    panel.focusOffers = m_ports.focusOffers;
    panel.store = &store;
    BoardSession* session = &BoardSession::shared();
    BoardStore* library = &BoardStore::shared();
    panel.session = session;
    panel.library = library;
    panel.thumbnails = &BoardAssetThumbnail::shared();
    panel.showToast = showToastAtOnce;
    panel.showProblem = showProblem;
    QPointer<BoardArchivePanels> archives(m_archives.get());
    panel.importBoard = [archives](std::function<void(const Board&)> then) {
        if (archives)
            archives->presentImportPanel(std::move(then));
    };
    QPointer<ItemTools> tools(m_itemTools.get());
    panel.showPreview = [tools, session, library](const BoardItem& item) {
        if (!tools)
            return;
        const QString folder = library->assetDirectoryPath(session->workingBoardId());
        tools->preview().show(BoardPreviewItem{item.id, item.content, item.assetFilename, item.customLabel, item.label}, folder);
    };
    BoardOverlayWindow::shared().setServices(panel);
    // A file the board could not take (its copy failed, perhaps long after
    // it was dropped, or the panel closed meanwhile) is told wherever the
    // user is.
    connect(session, &BoardSession::assetNotAdded, this, [](const QString& notice) { showProblem(notice); });
}

PickerWindow::Services AppWiring::pickerServices(ClipboardManager& store) const
{
    PickerWindow::Services s;
    s.store = &store;
    s.dialogState = &PickerDialogState::shared();
    s.frontApplication = m_ports.frontApplication;
    s.keyboard = m_keyboard.get();
    s.pointerWatcher = m_ports.pointerWatcher;
    s.compositor = m_ports.compositor;
    s.desktops = m_ports.windowDesktops;
    s.defaults = m_ports.defaults;
    s.startPasteQueue = [queue = m_pasteQueue](const QList<ClipboardItem>& items) { queue->start(items); };
    s.showToast = showToast;
    s.showProblem = showProblem;
    s.showQueueBadge = [] { QueueBadgeWindow::shared().show(); };
    // With unsaved work open the new board waits for the panel's question;
    // the picker is told the items are on their way and the panel it would
    // show is already showing the question.
    auto deferred = std::make_shared<bool>(false);
    s.board.loadFromClipboardItems = [deferred](const QList<ClipboardItem>& items) {
        *deferred = openBoardHasUnsavedWork();
        if (!*deferred)
            return BoardSession::shared().loadFromClipboardItems(items);
        replaceOpenBoard([items] {
            BoardSession& session = BoardSession::shared();
            const auto [loaded, skipped] = session.loadFromClipboardItems(items);
            if (loaded < 1) {
                Toast::show(QStringLiteral("Couldn't add any items to a board"), Toast::Style::problem);
                return;
            }
            session.start();
            BoardOverlayWindow::shared().show();
            if (skipped > 0)
                Toast::show(QStringLiteral("%1 item%2 couldn't be added")
                                .arg(skipped)
                                .arg(skipped == 1 ? QString() : QStringLiteral("s")),
                            Toast::Style::problem);
        });
        return std::pair<int, int>{int(items.size()), 0};
    };
    s.board.start = [deferred] {
        if (!*deferred)
            BoardSession::shared().start();
    };
    s.board.showPanel = [deferred] {
        if (!*deferred)
            BoardOverlayWindow::shared().show();
    };
    s.boards.library = &BoardStore::shared();
    s.boards.session = &BoardSession::shared();
    s.boards.archives = m_archives.get();
    s.boards.showToast = showToast;
    s.boards.showPanel = [] { BoardOverlayWindow::shared().show(); };
    s.boards.replaceOpenBoard = replaceOpenBoard;
    // Whether translation is on is asked each time the Boards tab is shown.
    // The run goes on when the picker closes and says how it went at the end.
    BoardTranslator* translator = m_boardTranslator.get();
    s.boards.translateBoard = [translator](const Board& board, const QString& language) {
        translator->translateBoard(board.id, language, [name = board.name](const BoardTranslator::Outcome& outcome) {
            // No board made: the warning sign.
            Toast::show(BoardTranslator::notice(name, outcome),
                        outcome.board ? Toast::Style::checkmark : Toast::Style::problem);
        });
    };
    s.boards.translatorReady = [translator] { return translator->isAvailable(); };
    ClipboardManager* history = &store;
    s.mergeItems = [history](const QList<ClipboardItem>& items, const QString& separator) {
        return history->mergeItems(items, separator);
    };
    ItemTools* itemTools = m_itemTools.get();
    s.togglePreview = [itemTools](const ClipboardItem& item) { itemTools->togglePreview(item); };
    if (itemTools->offersTextRecognition())
        s.extractText = [itemTools](const ClipboardItem& item) { itemTools->extractText(item); };
    s.pickColor = [itemTools](const ClipboardItem& item) { itemTools->pickColor(item); };
    if (itemTools->offersBackgroundRemoval())
        s.removeBackground = [itemTools](const ClipboardItem& item) { itemTools->removeBackground(item); };
    s.showItemMenu = [itemTools](const ClipboardItem& item, const QPoint& at) { itemTools->showItemMenu(item, at); };
    s.showPinMenu = [itemTools](const ClipboardItem& item, const QPoint& at) { itemTools->showPinMenu(item, at); };
    s.isPreviewShowing = [itemTools] { return itemTools->isPreviewShowing(); };
    s.closePreviews = [itemTools] { itemTools->closePreviews(); };
    return s;
}

SettingsServices AppWiring::makeSettingsServices(ClipboardManager& store) const
{
    SettingsServices s;
    s.store = &store;
    s.defaults = m_ports.defaults;
    s.loginItem = m_ports.loginItem;
    s.programPath = m_ports.programPath;
    s.session = m_ports.session;
    s.inputCheckIntervalMs = m_ports.accessibilityPollMs;
    s.applications = m_ports.applications;
    s.fileManager = m_ports.fileManager;
    s.supportDir = m_ports.supportDir;
    s.logPath = DiagnosticLogger::shared().logPath();
    if (SurroundingTextReader* reader = m_ports.surroundingText)
        s.surroundingTextAvailable = [reader] { return reader->isAvailable(); };
    else
        s.surroundingTextAvailable = [] { return false; };
    if (ScreenLockWatcher* locks = m_ports.screenLockWatcher)
        s.screenLockWatched = [locks] { return !locks->watchedSources().isEmpty(); };
    else
        s.screenLockWatched = [] { return false; };
    if (DesktopEntryIndex* applications = m_ports.applications)
        s.chooseApplication = [applications](QWidget* parent) { return ApplicationChooser::choose(parent, *applications); };
    s.version = AppInfo::shortVersion();
    s.showQuickGuide = [] { Q_EMIT AppNotifications::shared().showQuickGuide(); };
    s.rerunSetup = [] { Q_EMIT AppNotifications::shared().rerunOnboarding(); };
    s.chooseSampleFileLocation = [](QWidget* parent) -> std::optional<QString> {
        const QString path = FileChooser::chooseOne(
            parent, {FileChooser::Mode::save, QStringLiteral("Save Sample as Text File"),
                     QStringLiteral("Open this file in any text editor to see how the ## Label format works."),
                     {QStringLiteral("Plain text (*.txt)")}, QStringLiteral("quorvane-sample.txt"), QStringLiteral("txt")});
        return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    };
    s.sampleFileContent = [] { return BoardSession::sampleFileContent(); };
    s.loadSampleBoard = [] {
        replaceOpenBoard([] {
            BoardSession& session = BoardSession::shared();
            session.loadSampleBoard();
            session.start();
            BoardOverlayWindow::shared().show();
        });
    };
    s.boards = &BoardStore::shared();
    // A backup's working copies are as large as the library: on disk.
    s.tempDir = m_ports.workDir.isEmpty() ? m_ports.tempDir : m_ports.workDir;
    s.chooseBackupDestination = [](QWidget* parent, const QString& fileName) -> std::optional<QString> {
        const QString path = FileChooser::chooseOne(
            parent, {FileChooser::Mode::save, QStringLiteral("Export Backup"), {},
                     {QStringLiteral("Quorvane history backups (*.qvhistory)")}, fileName, QStringLiteral("qvhistory")});
        return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    };
    s.chooseBackupToImport = [](QWidget* parent) -> std::optional<QString> {
        const QString path = FileChooser::chooseOne(
            parent, {FileChooser::Mode::openOne, QStringLiteral("Import Backup"), {},
                     {QStringLiteral("Quorvane history backups (*.qvhistory)")}, {}, {}});
        return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    };
    s.model = m_model.get();
    s.translator = m_translator.get();
    s.translationEngines = m_translationEngines.get();
    s.showToast = showToast;
    s.showProblem = showProblem;
    s.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    s.showWarning = [](QWidget* parent, const QString& message, const QString& informative) {
        QMessageBox box(QMessageBox::Warning, message, message, QMessageBox::Ok, parent);
        box.setInformativeText(informative);
        box.exec();
    };
    if (m_ports.adjustSettingsServices)
        m_ports.adjustSettingsServices(s);
    return s;
}

void AppWiring::wireNotifications()
{
    AppDelegate* delegate = m_delegate.get();
    SettingsOpener* settings = m_settingsOpener.get();
    UserDefaults* defaults = m_ports.defaults;
    AppNotifications& hub = AppNotifications::shared();
    connect(&hub, &AppNotifications::onboardingGestureModeOn, delegate, &AppDelegate::handleOnboardingGestureModeOn);
    connect(&hub, &AppNotifications::onboardingGestureModeOff, delegate, &AppDelegate::handleOnboardingGestureModeOff);
    connect(&hub, &AppNotifications::showQuickGuide, delegate, &AppDelegate::showQuickGuide);
    connect(&hub, &AppNotifications::openSettings, delegate, &AppDelegate::openSettings);
    // A tab asked for before the window exists is shown once it is made.
    connect(&hub, &AppNotifications::openSettingsAbout, delegate, [settings] { settings->requestTab(SettingsTab::about); });
    connect(&hub, &AppNotifications::openSettingsAI, delegate, [settings] { settings->requestTab(SettingsTab::ai); });
    connect(&hub, &AppNotifications::openSettingsPrivacy, delegate,
            [settings] { settings->requestTab(SettingsTab::privacy); });
    connect(&hub, &AppNotifications::rerunOnboarding, delegate, &AppDelegate::handleRerunOnboarding);
    connect(&hub, &AppNotifications::dismissPicker, delegate, [delegate] {
        if (PickerWindow* picker = delegate->pickerWindow())
            picker->dismissForAppAction();
    });
    // The board panel's back button: the picker opens on its Boards tab.
    connect(&hub, &AppNotifications::openPickerOnBoardsTab, delegate, [delegate, defaults] {
        if (!delegate->clipboardManager())
            return;
        defaults->set(QStringLiteral("pickerLastTab"), rawValue(PickerTab::boards));
        if (PickerWindow* picker = delegate->pickerWindow(); picker && picker->viewModel())
            picker->viewModel()->chooseTab(PickerTab::boards);
        delegate->showPicker();
    });
}

void AppWiring::wireStatusMenu()
{
    AppDelegate* delegate = m_delegate.get();
    StatusMenu* menu = m_statusMenu.get();
    connect(menu, &StatusMenu::openPickerRequested, delegate, &AppDelegate::showPicker);
    connect(menu, &StatusMenu::inputControlHelpRequested, delegate, [this] {
        if (m_ports.session)
            m_ports.notifyUser(NoticeKind::warning, QStringLiteral("Quorvane"), m_ports.session->explanation());
    });
    // Rebuilt later, not from inside the menu's own signal: the entry is
    // still delivering its click.
    connect(menu, &StatusMenu::pauseRequested, delegate, [delegate](int seconds) {
        delegate->clipboardManager()->pauseCapture(seconds < 0 ? std::nullopt : std::optional<double>(seconds));
        QMetaObject::invokeMethod(delegate, &AppDelegate::rebuildMenu, Qt::QueuedConnection);
    });
    connect(menu, &StatusMenu::resumeRequested, delegate, [delegate] {
        delegate->clipboardManager()->resumeCapture();
        QMetaObject::invokeMethod(delegate, &AppDelegate::rebuildMenu, Qt::QueuedConnection);
    });
    connect(menu, &StatusMenu::settingsRequested, delegate, &AppDelegate::openSettings);
    connect(menu, &StatusMenu::aboutRequested, delegate, &AppDelegate::openAbout);
    connect(menu, &StatusMenu::checkForUpdatesRequested, delegate, [this] {
        m_ports.notifyUser(NoticeKind::information, QStringLiteral("Check for Updates"), StatusMenu::updatesText());
    });
    connect(menu, &StatusMenu::quickGuideRequested, delegate, &AppDelegate::showQuickGuide);
    connect(menu, &StatusMenu::reportProblemRequested, delegate, &AppDelegate::openBugReport);
    connect(menu, &StatusMenu::quitRequested, delegate, &AppDelegate::quitFromMenu, Qt::QueuedConnection);
}

} // namespace quorvane
