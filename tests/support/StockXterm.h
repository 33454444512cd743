#pragma once

// A stock xterm, whose paste key is Shift+Insert and pastes PRIMARY. Its
// shell takes the first `length` bytes typed, unbuffered, into a file, so a
// test reads exactly what reached it: a half-typed command, a paste, and
// any key that went astray.
#include "TestEnvironment.h"
#include "XvfbServer.h"

#include <QFile>
#include <QTemporaryDir>

namespace quorvane::test {

class StockXterm {
public:
    explicit StockXterm(int length)
        : m_client(QStringLiteral("xterm"),
                   {QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("stty -icanon -echo; head -c %1 > \"$0\"").arg(length), outPath()})
    {
    }
    // Its window, once it has one; empty before.
    QByteArray window()
    {
        int rc = -1;
        const QByteArray own = runTool(
            QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--pid"), QString::number(m_client.process().processId())}, &rc);
        return rc == 0 ? own.split('\n').value(0).trimmed() : QByteArray();
    }
    // Its own window has the focus: a window of an xterm started before
    // may still be closing, and keys sent then would go to that one.
    bool focused()
    {
        int rc = -1;
        const QByteArray active = runTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}, &rc);
        if (rc != 0 || active.trimmed().isEmpty())
            return false;
        const QByteArray own = runTool(
            QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--pid"), QString::number(m_client.process().processId())}, &rc);
        return own.split('\n').contains(active.trimmed());
    }
    bool waitFocused() { return waitUntil([this] { return focused(); }, 60000); }
    // The picker took the keyboard from it: keys typed now reach the picker.
    bool waitUnfocused() { return waitUntil([this] { return !focused(); }, 60000); }
    // Asks the window manager to give it the keyboard, and waits for it.
    bool activate()
    {
        if (!waitUntil([this] { return !window().isEmpty(); }, 60000))
            return false;
        runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::fromLatin1(window())});
        return waitFocused();
    }
    // What was typed into it so far.
    QString typed()
    {
        QFile file(outPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    bool waitTyped(const QString& expected) { return waitUntil([&] { return typed() == expected; }, 60000); }

private:
    QString outPath() const { return m_dir.filePath(QStringLiteral("typed.txt")); }

    QTemporaryDir m_dir;
    ForeignClient m_client;
};

} // namespace quorvane::test
