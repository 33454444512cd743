// A drop target for the drag tests: a window that takes every drop, as a
// file manager or an editor that accepts files does, and reports on stdout,
// a line each, what reaches it:
//   "ready X Y W H"    the window is shown, at these screen coordinates
//   "enter <types>"    a drag came in, offering these types (comma-separated)
//   "over"             the drag's source has been told the drop is taken here:
//                      a button let go after this line drops on this window
//   "drop <action>"    a drop, "copy", "move" or "link"
//   "text <text>"      the drop's text, line breaks as \n
//   "url <url>"        each address the drop carries
//   "file <path> png <W>x<H>"  a local file of the drop that reads as a PNG picture
//   "file <path> unreadable <why>"  a local file of the drop that does not
//   "end"              the drop's report is complete
// With "--at X Y" the window asks to be placed there.
#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

QString actionName(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return QStringLiteral("copy");
    case Qt::MoveAction:
        return QStringLiteral("move");
    case Qt::LinkAction:
        return QStringLiteral("link");
    default:
        return QStringLiteral("none");
    }
}

class DropTarget : public QWidget {
public:
    DropTarget()
    {
        setWindowTitle(QStringLiteral("qvdroptarget"));
        setAcceptDrops(true);
        resize(400, 300);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        m_toldOver = false;
        say(QStringLiteral("enter ") + event->mimeData()->formats().join(QLatin1Char(',')));
        take(event);
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        take(event);
        if (m_toldOver)
            return;
        m_toldOver = true;
        // Qt answers the source once this returns; reading the pointer
        // after that is a round trip, so the answer is in the server
        // before the line is.
        QTimer::singleShot(0, this, [] {
            (void)QCursor::pos();
            say(QStringLiteral("over"));
        });
    }
    void dropEvent(QDropEvent* event) override
    {
        take(event);
        say(QStringLiteral("drop ") + actionName(event->dropAction()));
        const QMimeData* data = event->mimeData();
        if (data->hasText())
            say(QStringLiteral("text ") + data->text().replace(QLatin1Char('\n'), QStringLiteral("\\n")));
        for (const QUrl& url : data->urls()) {
            say(QStringLiteral("url ") + url.toString());
            if (!url.isLocalFile())
                continue;
            const QString path = url.toLocalFile();
            QImageReader reader(path);
            const QByteArray format = reader.format();
            const QImage image = reader.read();
            if (format == "png" && !image.isNull())
                say(QStringLiteral("file %1 png %2x%3").arg(path).arg(image.width()).arg(image.height()));
            else
                say(QStringLiteral("file %1 unreadable %2 (%3, %4 bytes)")
                        .arg(path, reader.errorString(), QString::fromLatin1(format))
                        .arg(QFileInfo(path).size()));
        }
        say(QStringLiteral("end"));
    }

private:
    bool m_toldOver = false;

    // Copies when the source allows it, as such programs do.
    static void take(QDropEvent* event)
    {
        if (event->possibleActions().testFlag(Qt::CopyAction)) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->acceptProposedAction();
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    DropTarget target;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--at")); at >= 0 && at + 2 < args.size())
        target.move(args.at(at + 1).toInt(), args.at(at + 2).toInt());
    target.show();
    // Ready once the window is on the screen where the window manager put it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!target.windowHandle() || !target.windowHandle()->isExposed())
            return;
        const QPoint at = target.mapToGlobal(QPoint(0, 0));
        say(QStringLiteral("ready %1 %2 %3 %4").arg(at.x()).arg(at.y()).arg(target.width()).arg(target.height()));
        poll.stop();
    });
    poll.start(20);
    return app.exec();
}
