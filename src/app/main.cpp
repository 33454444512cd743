// Quorvane: a clipboard history for X11 desktops.
#include "platform/cld2/Cld2LanguageRecognizer.h"
#include "platform/http/OpenAiChatClient.h"
#include "platform/process/QtProcessRunner.h"
#include "app/AppDelegate.h"
#include "app/AppInfo.h"
#include "app/AppWiring.h"
#include "app/QuitSignals.h"
#include "app/SingleInstance.h"
#include "picker/preview/ToolTempFiles.h"
#include "boards/BoardStore.h"
#include "platform/AppPaths.h"
#include "platform/DesktopEntryIndex.h"
#include "platform/HeapPolicy.h"
#include "platform/LoginItem.h"
#include "platform/SessionInfo.h"
#include "platform/UserDefaults.h"
#include "platform/atspi/AtspiSurroundingTextReader.h"
#include "platform/dbus/DBusFileManager.h"
#include "platform/desktop/DesktopUrlOpener.h"
#include "platform/desktop/XdgUserFolders.h"
#include "platform/NotesAndReminders.h"
#include "platform/dbus/DBusScreenLockWatcher.h"
#include "platform/gio/GioApplicationOpener.h"
#include "platform/opencv/GrabCutSegmenter.h"
#include "platform/qrencode/QrencodeEncoder.h"
#include "platform/tesseract/TesseractTextRecognizer.h"
#include "platform/x11/X11CompositorProbe.h"
#include "platform/x11/X11ClipboardServer.h"
#include "platform/x11/X11ConnectionLoss.h"
#include "platform/x11/X11FrontApplication.h"
#include "platform/x11/X11GlobalKeyboard.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11PointerWatcher.h"
#include "platform/x11/X11WindowDesktops.h"
#include "platform/x11/X11WindowFocusOffers.h"
#include "platform/x11/X11MachineFacts.h"
#include "platform/xdg/XdgEmailComposer.h"
#include "platform/zxing/ZxingBarcodeReader.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "store/EventLoopStallWatch.h"
#include "store/PasteboardWriter.h"
#include "ui/ScrolledAwayAccessibility.h"
#include "ui/ScreenReaderEvents.h"
#include "ui/WindowAccessibility.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <utility>

namespace {

// A relaunched process waits for the one that started it to end, so that
// the two never hold the clipboard and the keyboard at the same time.
void waitForPreviousInstance(const QStringList& args)
{
    const qsizetype i = args.indexOf(QStringLiteral("--after-pid"));
    if (i < 0 || i + 1 >= args.size())
        return;
    bool ok = false;
    const qint64 pid = args.at(i + 1).toLongLong(&ok);
    if (!ok || pid <= 1)
        return;
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM))
        QThread::msleep(50);
}

// Files named on the command line, made absolute: the running instance
// that receives them works in another folder.
QStringList fileArguments(const QStringList& args)
{
    QStringList files;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--after-pid")) {
            ++i;
            continue;
        }
        if (arg.startsWith(QLatin1Char('-')))
            continue;
        files.append(arg.contains(QStringLiteral("://")) ? arg : QFileInfo(arg).absoluteFilePath());
    }
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace quorvane;

    keepLargeBuffersOutOfTheHeap();
    letEmptiedThreadHeapsShrink();
    QApplication app(argc, argv);
    installWindowRoles();
    installScrolledAwayStates();
    ScreenReaderEvents::install();
    // Our icons are compiled into a static library.
    Q_INIT_RESOURCE(resources);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationVersion(AppInfo::shortVersion());
    QApplication::setDesktopFileName(QStringLiteral("quorvane"));
    // The program lives in the tray: closing a window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    const QStringList args = QApplication::arguments();
    waitForPreviousInstance(args);

    const AppPaths& paths = AppPaths::current();
    paths.ensureExists();

    SingleInstance instance(paths.tempDir());
    const QStringList files = fileArguments(args.mid(1));
    if (!instance.claim(files))
        return 0;

    DiagnosticLogger::setAppVersion(AppInfo::appVersion());
    DiagnosticLogger::setAccessibilityCheck([] { return SessionInfo::system().isInputControlGranted(); });
    DiagnosticLogger::shared().setLogDirectory(paths.supportDir());

    UserDefaults& defaults = UserDefaults::standard();
    if (const auto problem = defaults.loadProblem())
        DiagnosticLogger::shared().logError(QStringLiteral("settings_unreadable"), *problem);
    for (const QString& name : defaults.removedLeftovers())
        DiagnosticLogger::shared().log(QStringLiteral("SAVE_LEFTOVER_REMOVED"), {{QStringLiteral("file"), name}});

    PasteboardWriter::sweepTemporaryFiles(paths.tempDir());
    ToolTempFiles::sweep(paths.tempDir());

    // Serves our clipboard on a thread of its own; the pasteboard writes
    // through it, and goes before it.
    X11ClipboardServer clipboardServer;
    X11Pasteboard pasteboard(clipboardServer);
    X11FrontApplication frontApplication;
    X11GlobalKeyboard keyboard;
    X11PointerWatcher pointerWatcher;
    X11CompositorProbe compositor;
    X11WindowDesktops windowDesktops;
    X11WindowFocusOffers focusOffers;
    DBusScreenLockWatcher screenLockWatcher;
    LoginItem loginItem;
    X11MachineFacts machine;
    TesseractTextRecognizer textRecognizer;
    ZxingBarcodeReader barcodeReader;
    QrencodeEncoder qrEncoder;
    GrabCutSegmenter segmenter;
    GioApplicationOpener applicationOpener;
    XdgEmailComposer mailComposer;
    mailComposer.setLongTextFolder(paths.tempDir() + QStringLiteral("/mail-texts"));
    DBusFileManager fileManager;
    DesktopUrlOpener urlOpener;
    XdgUserFolders userFolders;
    UnavailableNotesAndReminders notesAndReminders; // Linux has no such applications
    DesktopEntryIndex applications;
    AtspiSurroundingTextReader surroundingText;

    AppDelegate::Services services;
    services.pasteboard = &pasteboard;
    services.frontApplication = &frontApplication;
    services.keyboard = &keyboard;
    services.pointerWatcher = &pointerWatcher;
    services.compositor = &compositor;
    services.windowDesktops = &windowDesktops;
    services.focusOffers = &focusOffers;
    services.screenLockWatcher = &screenLockWatcher;
    services.defaults = &defaults;
    services.session = &SessionInfo::system();
    services.loginItem = &loginItem;
    services.machine = &machine;
    services.textRecognizer = &textRecognizer;
    services.barcodeReader = &barcodeReader;
    services.qrEncoder = &qrEncoder;
    services.segmenter = &segmenter;
    services.applicationOpener = &applicationOpener;
    services.mailComposer = &mailComposer;
    services.fileManager = &fileManager;
    services.urlOpener = &urlOpener;
    services.userFolders = &userFolders;
    services.notesAndReminders = &notesAndReminders;
    services.applications = &applications;
    services.surroundingText = &surroundingText;
    // The AI features: a local model over HTTP, Apertium as a program, CLD2.
    OpenAiChatClient chatModel;
    QtProcessRunner processRunner;
    Cld2LanguageRecognizer languageRecognizer;
    services.chatModel = &chatModel;
    services.processRunner = &processRunner;
    services.languageRecognizer = &languageRecognizer;
    services.supportDir = paths.supportDir();
    services.tempDir = paths.tempDir();
    services.workDir = paths.workDir();
    services.buildNumber = AppInfo::buildNumber();
    services.programPath = QApplication::applicationFilePath();
    services.spawn = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    // Whatever windows are open: Qt's quit() would give up if one of them
    // did not close at once.
    services.quit = [] { QCoreApplication::exit(0); };

    // Everything else is made and connected in one place.
    AppWiring wiring(services);
    AppDelegate& delegate = wiring.delegate();
    QuitSignals quitSignals; // SIGTERM and SIGINT end the program like its Quit command

    bool ended = false;
    const auto endInOrder = [&] {
        if (std::exchange(ended, true))
            return;
        delegate.abandonBoardCopies();
        delegate.completePendingWrites();
        PasteboardWriter::sweepTemporaryFiles(paths.tempDir());
        ToolTempFiles::sweep(paths.tempDir());
        DiagnosticLogger::shared().log(QStringLiteral("APP_QUIT"));
        DiagnosticLogger::shared().flush();
    };
    QObject::connect(&app, &QCoreApplication::aboutToQuit, endInOrder);

    // The session ended or the display was closed: the program ends like
    // its Quit command, with the history saved.
    X11ConnectionLoss& displayLoss = X11ConnectionLoss::shared();
    displayLoss.watchApplicationConnection();
    bool lossLogged = false;
    const auto logLoss = [&] {
        if (!std::exchange(lossLogged, true))
            DiagnosticLogger::shared().log(QStringLiteral("DISPLAY_LOST"), {{QStringLiteral("action"), QStringLiteral("quit")}});
    };
    QObject::connect(&displayLoss, &X11ConnectionLoss::lost, &app, [&] {
        logLoss();
        QCoreApplication::exit(0);
    });

    // A later start of the program hands over to this one: the board
    // archives it was asked to open are imported; a start without any (a
    // click on its menu entry) shows the picker.
    QObject::connect(&instance, &SingleInstance::activationRequested, &delegate, [&delegate](const QStringList& args) {
        if (delegate.openFiles(args) == 0)
            delegate.handleReopen();
    });

    // When start-up stops early for a relaunch, the loop still runs until
    // the relaunch fires; should the relaunch fail, start-up finishes then.
    if (delegate.applicationDidFinishLaunching())
        delegate.openFiles(files);
    // Set last: when Qt ends the process itself on the loss, these run
    // before anything made so far is torn down.
    displayLoss.setLastWords([&] {
        logLoss();
        endInOrder();
    });
    // A user's report tells when the program stopped answering, and why.
    EventLoopStallWatch stallWatch;
    stallWatch.start();
    const int status = app.exec();
    stallWatch.stop();
    // Said on the way out of the loop; what they use goes from here on.
    displayLoss.setLastWords({});
    return status;
}
