// A foreign clipboard owner for the X11 tests: a Qt program that puts the
// formats given on its command line on the clipboard and serves them until
// it is killed, its standard input ends, or it reads the line "exit". Each
// line "copy TEXT" it reads puts TEXT on the clipboard as a new copy.
//
//   qvclipowner --text T --text-file PATH --set TYPE=VALUE --file TYPE=PATH
//               --stall TYPE=MS --hang TYPE --window CLASS
//
// --text-file takes the text from a file (command-line arguments are
// limited to 128 KiB each).
// --set and --file add a format (bytes of VALUE or of the file at PATH);
// --stall makes the owner stop answering for MS milliseconds when TYPE is
// asked for; --hang makes it stop answering the first time TYPE is asked
// for, until it reads the line "answer". --window also shows a top-level window of WM_CLASS class CLASS,
// as a program that copies from its window has; it prints "window <id>" once
// the window is shown. It prints "ready" once it owns the clipboard (and
// its window is shown and asked to be activated) and
// "served TYPE" whenever a format's data is asked for.
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFile>
#include <QHash>
#include <QMimeData>
#include <QLabel>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Blocks until the line "answer" comes on standard input.
void waitForAnswer()
{
    QByteArray line;
    char c;
    while (::read(STDIN_FILENO, &c, 1) == 1) {
        if (c != '\n') {
            line.append(c);
        } else if (line == "answer") {
            return;
        } else {
            line.clear();
        }
    }
}

class LoggingMimeData : public QMimeData {
public:
    QHash<QString, int> stalls;
    mutable QStringList hangs;

protected:
    QVariant retrieveData(const QString& type, QMetaType metaType) const override
    {
        std::printf("served %s\n", qPrintable(type));
        std::fflush(stdout);
        if (const int ms = stalls.value(type); ms > 0)
            QThread::msleep(ms);
        if (hangs.removeOne(type))
            waitForAnswer();
        return QMimeData::retrieveData(type, metaType);
    }
};

bool splitPair(const QString& arg, QString* key, QString* value)
{
    const qsizetype eq = arg.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    *key = arg.left(eq);
    *value = arg.mid(eq + 1);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt takes WM_CLASS from the application name, which must be set before
    // the application object exists.
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--window") == 0)
            QCoreApplication::setApplicationName(QString::fromUtf8(argv[i + 1]));
    QApplication app(argc, argv);
    auto* mime = new LoggingMimeData;
    std::unique_ptr<QLabel> window;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        const QString& option = args[i];
        const QString& value = args[i + 1];
        QString key, rest;
        if (option == QLatin1String("--text")) {
            mime->setText(value);
        } else if (option == QLatin1String("--text-file")) {
            QFile file(value);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(value));
                return 2;
            }
            mime->setText(QString::fromUtf8(file.readAll()));
        } else if (option == QLatin1String("--set") && splitPair(value, &key, &rest)) {
            mime->setData(key, rest.toUtf8());
        } else if (option == QLatin1String("--file") && splitPair(value, &key, &rest)) {
            QFile file(rest);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(rest));
                return 2;
            }
            mime->setData(key, file.readAll());
        } else if (option == QLatin1String("--stall") && splitPair(value, &key, &rest)) {
            mime->stalls.insert(key, rest.toInt());
        } else if (option == QLatin1String("--hang")) {
            mime->hangs.append(value);
        } else if (option == QLatin1String("--window")) {
            window = std::make_unique<QLabel>(value);
            window->setWindowTitle(value);
            window->resize(240, 60);
            window->show();
            window->activateWindow();
            std::printf("window %llu\n", static_cast<unsigned long long>(window->winId()));
            std::fflush(stdout);
        } else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(option));
            return 2;
        }
    }
    QApplication::clipboard()->setMimeData(mime);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray lines;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0 || QByteArray(buffer, int(n)).contains("exit")) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        lines.append(buffer, int(n));
        for (qsizetype end = lines.indexOf('\n'); end >= 0; end = lines.indexOf('\n')) {
            const QByteArray line = lines.left(end);
            lines.remove(0, end + 1);
            if (line.startsWith("copy ")) {
                auto* copy = new LoggingMimeData;
                copy->setText(QString::fromUtf8(line.mid(5)));
                QApplication::clipboard()->setMimeData(copy);
            }
        }
    });
    // With a window, ready once it is shown and the server has its request
    // to be activated (Qt asks once the window is mapped, before it is
    // exposed; reading the pointer is a round trip that puts the request
    // in the server): a test that moves the focus after "ready" is never
    // undone by this window's late request.
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (window && (!window->windowHandle() || !window->windowHandle()->isExposed()))
            return;
        ready.stop();
        if (window)
            (void)QCursor::pos();
        std::printf("ready\n");
        std::fflush(stdout);
    });
    ready.start(window ? 10 : 0);
    return app.exec();
}
