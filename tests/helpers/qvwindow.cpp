// A foreign top-level window for the X11 tests, with the title and the
// WM_CLASS class given on the command line:
//
//   qvwindow --title TITLE --class CLASS
//
// It prints "window <id>" once the window is shown, "focus in" / "focus
// out" when it gains or loses the keyboard, and ends when its standard
// input ends.
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

class Window : public QLineEdit {
protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        std::printf("focus in\n");
        std::fflush(stdout);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        std::printf("focus out\n");
        std::fflush(stdout);
    }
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
    std::printf("window %llu\n", static_cast<unsigned long long>(window.winId()));
    std::fflush(stdout);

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
