// A paste target for the keyboard tests: a window with one line edit that
// reports on stdout, a line each, what reaches it:
//   "ready"            the line edit has the keyboard focus
//   "key Ctrl+Shift+V" a key press with its modifiers
//   "text <text>"      the line edit's text after a change
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

class KeyReporter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            say(QStringLiteral("key ") + QKeySequence(key->keyCombination()).toString(QKeySequence::PortableText));
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLineEdit edit;
    edit.setWindowTitle(QStringLiteral("qvpastetarget"));
    edit.resize(400, 40);
    KeyReporter reporter;
    edit.installEventFilter(&reporter);
    QObject::connect(&edit, &QLineEdit::textChanged, [](const QString& text) { say(QStringLiteral("text ") + text); });
    edit.show();
    edit.activateWindow();
    edit.setFocus();

    // Ready once the window really has the keyboard, not just when shown,
    // and the requests to activate it are all in the server (a round trip,
    // reading the pointer, sees to that): none comes late to take the
    // keyboard back from a window the test brings forward.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (edit.hasFocus() && QApplication::focusWindow() == edit.windowHandle()) {
            (void)QCursor::pos();
            say(QStringLiteral("ready"));
            poll.stop();
        } else {
            edit.activateWindow();
        }
    });
    poll.start(20);
    return app.exec();
}
