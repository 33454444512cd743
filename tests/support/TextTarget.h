#pragma once

#include <cstdio>

// A foreign window the user types in, as a table of paste cases meets it:
// brought to the front, asked whether it has the keyboard, emptied, and read
// back whole, whatever program it is. The xterm's raw reader and the Qt line
// edit are wrapped here; Mousepad (Mousepad.h) is one itself.
#include "PasteTarget.h"
#include "RawXterm.h"
#include "TestEnvironment.h"
#include "XvfbServer.h"
#include "Xdotool.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorvane::test {

class TextTarget {
public:
    virtual ~TextTarget() = default;

    // What a case's name calls it.
    virtual QString name() const = 0;
    // Up and ready for keys (its window shown, its reader running).
    virtual bool waitReady() = 0;
    // Asks the window manager to give it the keyboard, and waits until it
    // has it.
    virtual bool activate() = 0;
    // Its own window is the active one, with its text place focused.
    virtual bool focused() = 0;
    // Empties it; what it reads afterwards is what came since.
    virtual bool clear() = 0;
    // Everything it holds, as typed: the xterm's bytes one character each.
    virtual QString text() = 0;
    // Its top-level windows' X ids.
    virtual QList<quint64> windows() = 0;
    // What reached it since it was last emptied, key by key, where it can
    // tell (empty where not): shown when a case fails.
    virtual QStringList story() { return {}; }
};

// The visible top-level windows of a process, by xdotool's count.
inline QList<quint64> visibleWindowsOf(qint64 pid)
{
    int rc = -1;
    const QByteArray out = runTool(
        QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid)}, &rc);
    QList<quint64> windows;
    if (rc != 0)
        return windows;
    for (const QByteArray& line : out.split('\n'))
        if (const quint64 id = line.trimmed().toULongLong())
            windows.append(id);
    return windows;
}

// The window the window manager calls active; 0 for none.
inline quint64 activeWindowId()
{
    int rc = -1;
    const QByteArray out = runTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}, &rc);
    return rc == 0 ? out.trimmed().toULongLong() : 0;
}

// The xterm whose raw reader writes down each byte as it reads it. Nothing
// read can be taken back, so clearing starts reading anew from there.
class XtermTextTarget : public TextTarget {
public:
    QString name() const override { return QStringLiteral("xterm"); }
    bool waitReady() override { return waitUntil([this] { return !m_xterm.window().isEmpty(); }); }
    bool activate() override { return m_xterm.activate(); }
    bool focused() override { return m_xterm.focused(); }
    bool clear() override
    {
        m_from = m_xterm.bytes().size();
        return true;
    }
    QString text() override { return QString::fromLatin1(m_xterm.bytes().mid(m_from)); }
    QList<quint64> windows() override
    {
        const quint64 own = m_xterm.window().toULongLong();
        return own ? QList<quint64>{own} : QList<quint64>{};
    }
    RawXterm& xterm() { return m_xterm; }

private:
    RawXterm m_xterm;
    qsizetype m_from = 0;
};

// The qvpastetarget helper's line edit, emptied with its own keys.
class LineEditTextTarget : public TextTarget {
public:
    QString name() const override { return QStringLiteral("Qt line edit"); }
    bool waitReady() override
    {
        return m_edit.waitForLine(QStringLiteral("ready")) && waitUntil([this] { return !windows().isEmpty(); });
    }
    bool activate() override
    {
        // A search that meets a window going away mid-way finds nothing:
        // asked again, it finds the line edit's.
        QList<quint64> own;
        waitUntil([&] { return !(own = windows()).isEmpty(); });
        if (own.isEmpty()) {
            std::fprintf(stderr, "set-up: the line edit's window was not found\n");
            return false;
        }
        return giveWindowTheKeyboard(own.first(), [this] { return focused(); });
    }
    bool focused() override { return windows().contains(activeWindowId()); }
    bool clear() override
    {
        m_storyFrom = m_edit.lines().size();
        if (m_edit.text().isEmpty())
            return true;
        if (!activate())
            return false;
        runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
        const bool emptied = m_edit.waitForText(QString());
        m_storyFrom = m_edit.lines().size();
        return emptied;
    }
    QString text() override { return m_edit.text(); }
    QList<quint64> windows() override { return visibleWindowsOf(m_edit.pid()); }
    QStringList story() override { return m_edit.lines().mid(m_storyFrom); }

private:
    PasteTarget m_edit;
    qsizetype m_storyFrom = 0;
};

} // namespace quorvane::test
