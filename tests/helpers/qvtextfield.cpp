// A foreign application with text fields for the accessibility tests:
//
//   qvtextfield --text TEXT [--select START LENGTH] [--password TEXT]
//
// A window with a field holding TEXT, with that part selected and the
// keyboard in it; with --password, a password field below it. It prints
// "ready" once shown and ends when its standard input ends.
#include <QApplication>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QString text;
    QString password;
    int start = 0;
    int length = 0;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--text") == 0 && i + 1 < argc)
            text = QString::fromUtf8(argv[++i]);
        else if (qstrcmp(argv[i], "--password") == 0 && i + 1 < argc)
            password = QString::fromUtf8(argv[++i]);
        else if (qstrcmp(argv[i], "--select") == 0 && i + 2 < argc) {
            start = QByteArray(argv[++i]).toInt();
            length = QByteArray(argv[++i]).toInt();
        }
    }
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("qvtextfield"));
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(text, &window);
    field->setAccessibleName(QStringLiteral("Message"));
    layout->addWidget(field);
    QLineEdit* secret = nullptr;
    if (!password.isEmpty()) {
        secret = new QLineEdit(password, &window);
        secret->setEchoMode(QLineEdit::Password);
        secret->setAccessibleName(QStringLiteral("Password"));
        layout->addWidget(secret);
    }
    window.resize(320, 100);
    window.show();
    window.activateWindow();
    QLineEdit* focused = secret ? secret : field;
    focused->setFocus();
    if (length > 0)
        focused->setSelection(start, length);
    QTimer::singleShot(0, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });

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
