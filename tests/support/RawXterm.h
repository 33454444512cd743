#pragma once

#include "TestEnvironment.h"
#include "XvfbServer.h"
#include "Xdotool.h"

#include <QFile>
#include <QTemporaryDir>

namespace quorvane::test {

// A stock xterm whose terminal is in raw mode: every byte a key or a paste
// sends reaches the program inside unchanged (^V as 0x16, not taken as the
// line discipline's literal next), and that program writes each byte into
// a file the moment it reads it.
class RawXterm {
public:
    RawXterm()
        : m_client(QStringLiteral("xterm"),
                   {QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("stty raw -echo && : >\"$0.raw\"; exec dd bs=1 count=100000 status=none of=\"$0\""),
                    outPath()})
    {
    }

    // Its own window has the focus: a window of an xterm started before
    // may still be closing, and keys sent then would go to that one.
    bool focused()
    {
        // Keys that come before the terminal is raw are read as a line is
        // (^V escapes the next key, nothing is read before a Return).
        if (!QFile::exists(outPath() + QStringLiteral(".raw")))
            return false;
        int rc = -1;
        const QByteArray active = runTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}, &rc);
        if (rc != 0 || active.trimmed().isEmpty())
            return false;
        const QByteArray own = runTool(
            QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--pid"), QString::number(m_client.process().processId())}, &rc);
        return own.split('\n').contains(active.trimmed());
    }
    bool waitFocused() { return waitUntil([this] { return focused(); }); }
    // Its window, once it has one; empty before.
    QByteArray window()
    {
        int rc = -1;
        const QByteArray own = runTool(
            QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--pid"), QString::number(m_client.process().processId())}, &rc);
        return rc == 0 ? own.split('\n').value(0).trimmed() : QByteArray();
    }
    // Asks the window manager to give it the keyboard, and waits for it.
    bool activate()
    {
        if (!waitUntil([this] { return !window().isEmpty(); }))
            return false;
        return giveWindowTheKeyboard(window().toULongLong(), [this] { return focused(); });
    }
    // Another window took the keyboard from it.
    bool waitUnfocused() { return waitUntil([this] { return !focused(); }); }

    // Who has the keyboard, for a failure's message: the window manager's
    // active window, the server's focus, and this terminal's windows.
    QByteArray describeFocus()
    {
        const QByteArray active = runTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed();
        const QByteArray focus = runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed();
        return "active " + active + ", focus " + focus + ", the terminal's " + window() + ", read "
               + bytes().toHex(' ');
    }

    // The bytes the program inside has read so far.
    QByteArray bytes()
    {
        QFile file(outPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool waitBytes(const QByteArray& expected) { return waitUntil([&] { return bytes() == expected; }); }

private:
    QString outPath() const { return m_dir.filePath(QStringLiteral("typed.bin")); }

    QTemporaryDir m_dir;
    ForeignClient m_client;
};

} // namespace quorvane::test
