// A foreign top-level window for the X11 tests, with the title and the
// WM_CLASS class given on the command line:
//
//   qvwindow --title TITLE --class CLASS
//
// It prints "window <id>" once the window is shown and the server has its
// request to be activated, "focus in" / "focus out" when it gains or loses
// the keyboard, and ends when its standard input ends.
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Focus changes are told only after "window <id>", which comes first.
class Window : public QLineEdit {
public:
    void announce()
    {
        std::printf("window %llu\n", static_cast<unsigned long long>(winId()));
        std::fflush(stdout);
        m_announced = true;
        if (m_focusedMeanwhile)
            say("focus in");
    }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        if (m_announced)
            say("focus in");
        else
            m_focusedMeanwhile = true;
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        if (m_announced)
            say("focus out");
        else
            m_focusedMeanwhile = false;
    }

private:
    bool m_announced = false;
    bool m_focusedMeanwhile = false;
};

} // namespace

int main(int argc, char** argv)
{
    QString title = QStringLiteral("qvwindow");
    QString className;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (qstrcmp(argv[i], "--title") == 0)
            title = QString::fromUtf8(argv[i + 1]);
        else if (qstrcmp(argv[i], "--class") == 0)
            className = QString::fromUtf8(argv[i + 1]);
    }
    QApplication app(argc, argv);
    if (!className.isEmpty())
        QApplication::setApplicationName(className); // Qt's WM_CLASS class name
    Window window;
    window.setWindowTitle(title);
    window.resize(300, 60);
    window.show();
    window.activateWindow(); // also without a window manager, as programs do when they open
    // Qt asks for the activation once the server has mapped the window,
    // before it is exposed; a round trip (reading the pointer) then puts
    // the request in the server. So a test that moves the focus after
    // this line is never undone by this window's late request.
    QTimer shown;
    QObject::connect(&shown, &QTimer::timeout, [&] {
        if (!window.windowHandle() || !window.windowHandle()->isExposed())
            return;
        shown.stop();
        (void)QCursor::pos();
        window.announce();
    });
    shown.start(10);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            app.quit();
        }
    });
    return app.exec();
}
