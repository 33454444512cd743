// A foreign application that takes drops, for the drag tests:
//
//   qvdroptarget [--at X Y]
//
// A 300 x 200 window (at X, Y when given) that accepts every drag as a copy
// and prints, for each drop, "drop", then "format <type>" for every type
// offered, "text <text>" and "url <url>" lines, then "end". It prints
// "ready" once shown and ends when its standard input ends.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSocketNotifier>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

class DropTarget : public QWidget {
public:
    DropTarget() { setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override
    {
        const QMimeData* data = event->mimeData();
        std::printf("drop action %d\n", int(event->proposedAction()));
        for (const QString& format : data->formats())
            std::printf("format %s\n", qPrintable(format));
        if (data->hasFormat(QStringLiteral("text/plain")))
            std::printf("text %s\n", data->text().toUtf8().constData());
        for (const QUrl& url : data->urls())
            std::printf("url %s\n", url.toEncoded().constData());
        std::printf("end\n");
        std::fflush(stdout);
        event->acceptProposedAction();
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    DropTarget window;
    window.setWindowTitle(QStringLiteral("drop target"));
    window.resize(300, 200);
    for (int i = 1; i + 2 < argc + 1; ++i) {
        if (qstrcmp(argv[i], "--at") == 0 && i + 2 < argc)
            window.move(QByteArray(argv[i + 1]).toInt(), QByteArray(argv[i + 2]).toInt());
    }
    window.show();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
