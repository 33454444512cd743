#pragma once

#include <cstdio>

// The desktop that paste tables and benchmarks run on: the built program,
// started with a short history and a saved board of five texts, beside the
// three windows a user types in (an xterm, Mousepad, a Qt line edit); and
// every way of asking the program for a paste, as the keys a hand types.
// No helper here fails a test by itself: each says whether it got there,
// so that a benchmark uses them as well.
#include "Mousepad.h"
#include "ProgramFiles.h"
#include "ProgramUnderTest.h"
#include "TestEnvironment.h"
#include "TextTarget.h"
#include "XvfbServer.h"
#include "Xdotool.h"
#include "boards/BoardStore.h"
#include "boards/ui/BoardItemListView.h"
#include "picker/PickerBannerState.h"
#include "picker/state/PickerTab.h"
#include "platform/UserDefaults.h"
#include "store/ClipboardItem.h"
#include "store/HistoryFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>

#include <functional>
#include <optional>

namespace quorvane::test {

// Letters typed after what came before: the first `gapMs` after it, each
// next one `gapMs` after the one before.
inline QStringList typedAfter(const QString& letters, int gapMs)
{
    QStringList words = pause(gapMs);
    words << QStringLiteral("key") << QStringLiteral("--delay") << QString::number(gapMs);
    for (const QChar c : letters)
        words << QString(c);
    return words;
}

inline bool runXdotool(const QStringList& words)
{
    int rc = -1;
    runTool(QStringLiteral("xdotool"), words, &rc);
    return rc == 0;
}

inline qint64 activeWindowPid()
{
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"), QStringLiteral("getwindowpid")})
        .trimmed()
        .toLongLong();
}

inline QRect geometryOf(quint64 window)
{
    const QByteArray out = runTool(QStringLiteral("xdotool"),
                                   {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window)});
    QHash<QByteArray, int> values;
    for (const QByteArray& line : out.split('\n'))
        if (const qsizetype eq = line.indexOf('='); eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1).toInt());
    return QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
}

// How many lines of the program's log hold `marker`.
inline int logged(const QString& marker) { return int(readLog().count(marker)); }

class PasteDesk {
public:
    // How long a Ctrl+V that finishes a queue left running is given to
    // move it on before it is pressed again.
    static constexpr int kQueueStepMs = 5000;

    // Five, so that the board panel has a search field, where the window
    // switcher puts the keyboard.
    static inline const QStringList boardItems{QStringLiteral("B1."), QStringLiteral("B2."), QStringLiteral("B3."),
                                               QStringLiteral("B4."), QStringLiteral("B5.")};

    // Up once the program listens to the keyboard and every window is
    // there; what is missing otherwise.
    bool waitReady(QString* problem)
    {
        if (!m_mousepad.waitReady()) {
            *problem = QStringLiteral("Mousepad: ") + m_mousepad.problem();
            return false;
        }
        if (!m_xterm.waitReady() || !m_lineEdit.waitReady()) {
            *problem = QStringLiteral("the xterm or the line edit did not come up");
            return false;
        }
        if (!waitUntil([] { return readLog().contains(QStringLiteral("EVENT_TAP | ")); })) {
            *problem = QStringLiteral("the program does not listen to the keyboard:\n") + readLog();
            return false;
        }
        return true;
    }

    qint64 appPid() const { return m_app.pid(); }
    XtermTextTarget& xterm() { return m_xterm; }
    LineEditTextTarget& lineEdit() { return m_lineEdit; }
    QList<TextTarget*> targets() { return {&m_xterm, &m_mousepad, &m_lineEdit}; }

    // A text of ours on the clipboard and on top of the history: copied by
    // a foreign program that then quits, handing the clipboard to us.
    // Says which step of a row's set-up failed, for the row's report.
    static bool setUpFailed(const char* step)
    {
        std::fprintf(stderr, "set-up: %s\n", step);
        return false;
    }

    bool copyAsOurs(const QString& text)
    {
        const int captured = logged(QStringLiteral("CLIPBOARD_CAPTURE"));
        {
            ForeignClient owner(helperPath(QStringLiteral("qvclipowner")), {QStringLiteral("--text"), text}, {},
                                /*keepInputOpen=*/true);
            QByteArray said;
            if (!readOutputUntil(owner.process(), said, "ready"))
                return setUpFailed("the copying program did not start");
            if (!waitUntil([&] { return logged(QStringLiteral("CLIPBOARD_CAPTURE")) > captured; }))
                return setUpFailed("the copy was not taken into the history");
            owner.process().write("exit\n");
            owner.process().closeWriteChannel();
            if (!waitUntil([&] { return !owner.running(); }))
                return setUpFailed("the copying program did not end");
        }
        return waitUntil([&] {
            return runTool(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                                     QStringLiteral("clipboard")}) == text.toUtf8();
        }) || setUpFailed("the clipboard did not come to hold the copy");
    }

    // The tab the picker opens on: the last one the user chose, as the
    // program keeps it in its settings. Read from the file as it stands:
    // opening the settings as the program does would tidy their folder
    // under the running program's writes.
    static PickerTab lastPickerTab()
    {
        QFile file(UserDefaults::standard().filePath());
        const QJsonObject values = file.open(QIODevice::ReadOnly)
            ? QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("values")).toObject()
            : QJsonObject();
        const QString raw =
            values.value(QStringLiteral("pickerLastTab")).toObject().value(QStringLiteral("string")).toString();
        return pickerTabFromRaw(raw).value_or(PickerTab::clipboard);
    }

    // Holds Ctrl+V over the window in front until the program has opened
    // the picker; once the picker has the keyboard, Tab goes round to `tab`.
    bool holdForThePicker(PickerTab tab = PickerTab::clipboard)
    {
        const int opened = logged(QStringLiteral("PICKER_OPEN"));
        runXdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+v")});
        const bool open = waitUntil([&] { return logged(QStringLiteral("PICKER_OPEN")) > opened; });
        runXdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+v")});
        if (!open)
            return setUpFailed("holding Ctrl+V opened no picker");
        if (!waitUntil([this] { return activeWindowPid() == appPid(); }))
            return setUpFailed("the picker did not get the keyboard");
        const int tabs = (int(tab) - int(lastPickerTab()) + 3) % 3;
        for (int i = 0; i < tabs; ++i)
            runXdotool({QStringLiteral("key"), QStringLiteral("Tab")});
        return waitUntil([&] { return lastPickerTab() == tab; });
    }

    // The board panel's window, while the picker is away: the program's
    // largest window on screen (a running queue shows a small badge).
    std::optional<quint64> panelWindow()
    {
        std::optional<quint64> largest;
        int area = 0;
        for (const quint64 window : visibleWindowsOf(appPid())) {
            const QRect at = geometryOf(window);
            if (at.width() * at.height() > area) {
                area = at.width() * at.height();
                largest = window;
            }
        }
        return largest;
    }

    // The saved board open in its panel, from the picker's Boards tab over
    // `over`, which has the keyboard again after.
    bool openBoard(TextTarget& over)
    {
        const bool open = logged(QStringLiteral("BOARD_START")) > logged(QStringLiteral("BOARD_STOP"));
        if (open && panelWindow())
            return true;
        if (!over.activate() || !holdForThePicker(PickerTab::boards))
            return false;
        runXdotool({QStringLiteral("key"), QStringLiteral("Return")});
        return waitUntil([&] { return panelWindow() && over.focused(); });
    }

    // The board panel takes the keyboard, as the window switcher gives it,
    // from the window the user works in.
    bool givePanelTheKeyboard()
    {
        const std::optional<quint64> panel = panelWindow();
        return panel && giveWindowTheKeyboard(*panel, [this] { return activeWindowPid() == appPid(); });
    }

    // Whatever of ours still has the keyboard (a picker or a panel a failed
    // case left there) is put away.
    void putAway()
    {
        for (int i = 0; i < 3 && activeWindowPid() == appPid(); ++i) {
            runXdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            waitUntil([this] { return activeWindowPid() != appPid(); });
        }
    }

    bool queueRunning() const
    {
        const QString log = readLog();
        return log.lastIndexOf(QStringLiteral("PASTE_QUEUE_START")) > log.lastIndexOf(QStringLiteral("PASTE_QUEUE_STOP"));
    }

    // A queue that a failed case left running would take the next case's
    // Ctrl+V: what is left of it is pasted into the line edit. The program
    // may miss a Ctrl+V that comes too soon after a window change, so one
    // that moves nothing is pressed again.
    void finishQueue()
    {
        for (int i = 0; i < 10 && queueRunning() && m_lineEdit.activate(); ++i) {
            const qsizetype before = readLog().size();
            runXdotool(chord(QStringLiteral("ctrl+v")));
            waitUntil([&] { return readLog().mid(before).contains(QStringLiteral("PASTE_QUEUE_")); }, kQueueStepMs);
        }
    }

    // `target` emptied, with the keyboard, and nothing of ours in the way.
    bool ready(TextTarget& target)
    {
        putAway();
        finishQueue();
        // Focus asked again: one look can meet a window search that found
        // nothing, as windows come and go.
        return target.activate() && target.clear() && waitUntil([&] { return target.focused(); });
    }

    // A way of asking for a paste: what it needs set up once `target` has
    // the keyboard (a case's own `tag` makes its items unique), giving the
    // text it pastes there, in order, or none when the set-up failed; and
    // the keys that ask for it.
    struct Kind {
        QString name;
        std::function<std::optional<QString>(TextTarget& target, const QString& tag)> setUp;
        std::function<QStringList()> keys;
    };

    QList<Kind> kinds()
    {
        const auto onBoard = [this](TextTarget& target) { return openBoard(target) && target.activate(); };
        return {
            {QStringLiteral("a quick Ctrl+V tap"),
             [this](TextTarget& target, const QString& tag) -> std::optional<QString> {
                 const QString item = QStringLiteral("T%1.").arg(tag);
                 if (!copyAsOurs(item) || !target.activate())
                     return std::nullopt;
                 // A terminal gets the key itself, as the user typed it.
                 return &target == &m_xterm ? QStringLiteral("\x16") : item;
             },
             [] { return chord(QStringLiteral("ctrl+v")); }},
            {QStringLiteral("a pick by Return"),
             [this](TextTarget& target, const QString& tag) -> std::optional<QString> {
                 const QString item = QStringLiteral("P%1.").arg(tag);
                 if (!copyAsOurs(item) || !target.activate() || !holdForThePicker())
                     return std::nullopt;
                 // The first Down lights the newest row.
                 runXdotool({QStringLiteral("key"), QStringLiteral("Down")});
                 return item;
             },
             [] { return chord(QStringLiteral("Return")); }},
            // A pick, and at once (a millisecond after its key went up) a
            // Ctrl+V tap: the picker has gone or is going, so the tap is the
            // target's, a second paste of the item.
            {QStringLiteral("a pick by Return, then Ctrl+V at once"),
             [this](TextTarget& target, const QString& tag) -> std::optional<QString> {
                 const QString item = QStringLiteral("R%1.").arg(tag);
                 if (!copyAsOurs(item) || !target.activate() || !holdForThePicker())
                     return std::nullopt;
                 runXdotool({QStringLiteral("key"), QStringLiteral("Down")});
                 return item + (&target == &m_xterm ? QStringLiteral("\x16") : item);
             },
             [] {
                 // As fast as a machine types it: a hand's longer hold of V
                 // is the tap table's.
                 return QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("1"),
                                    QStringLiteral("Return"), QStringLiteral("ctrl+v")};
             }},
            {QStringLiteral("a pick by digit, then Ctrl+V at once"),
             [this](TextTarget& target, const QString& tag) -> std::optional<QString> {
                 const QString item = QStringLiteral("G%1.").arg(tag);
                 if (!copyAsOurs(item) || !target.activate() || !holdForThePicker())
                     return std::nullopt;
                 return item + (&target == &m_xterm ? QStringLiteral("\x16") : item);
             },
             [] {
                 // As fast as a machine types it: a hand's longer hold of V
                 // is the tap table's.
                 return QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("1"),
                                    QStringLiteral("1"), QStringLiteral("ctrl+v")};
             }},
            {QStringLiteral("a pick by digit"),
             [this](TextTarget& target, const QString& tag) -> std::optional<QString> {
                 const QString item = QStringLiteral("D%1.").arg(tag);
                 if (!copyAsOurs(item) || !target.activate() || !holdForThePicker())
                     return std::nullopt;
                 return item;
             },
             [] { return chord(QStringLiteral("1")); }},
            {QStringLiteral("a board key"),
             [onBoard](TextTarget& target, const QString&) -> std::optional<QString> {
                 return onBoard(target) ? std::optional(boardItems[0]) : std::nullopt;
             },
             [] { return chord(QStringLiteral("super+alt+1")); }},
            {QStringLiteral("two board keys 10 ms apart"),
             [onBoard](TextTarget& target, const QString&) -> std::optional<QString> {
                 return onBoard(target) ? std::optional(boardItems[0] + boardItems[1]) : std::nullopt;
             },
             [] { return chord(QStringLiteral("super+alt+1")) + pause(10) + chord(QStringLiteral("super+alt+2")); }},
            {QStringLiteral("overlapping board chords"),
             [onBoard](TextTarget& target, const QString&) -> std::optional<QString> {
                 return onBoard(target) ? std::optional(boardItems[0] + boardItems[1]) : std::nullopt;
             },
             [] {
                 // 2 goes down while 1 is still held; both come up together.
                 return QStringList{QStringLiteral("keydown"), QStringLiteral("super+alt+1")} + pause(10)
                        + QStringList{QStringLiteral("keydown"), QStringLiteral("2")} + pause(kChordHeldMs - 10)
                        + QStringList{QStringLiteral("keyup"), QStringLiteral("2"), QStringLiteral("keyup"),
                                      QStringLiteral("super+alt+1")};
             }},
            {QStringLiteral("a board panel row's Return"),
             [this, onBoard](TextTarget& target, const QString&) -> std::optional<QString> {
                 if (!onBoard(target) || !givePanelTheKeyboard())
                     return std::nullopt;
                 // From the panel's search down to its first row.
                 runXdotool({QStringLiteral("key"), QStringLiteral("Down")});
                 return boardItems[0];
             },
             [] { return chord(QStringLiteral("Return")); }},
            {QStringLiteral("Ctrl+Shift+V"),
             [this](TextTarget& target, const QString& tag) -> std::optional<QString> {
                 const QString item = QStringLiteral("V%1.").arg(tag);
                 if (!copyAsOurs(item) || !target.activate())
                     return std::nullopt;
                 return item;
             },
             [] { return chord(QStringLiteral("ctrl+shift+v")); }},
            {QStringLiteral("three queue steps 60 ms apart"),
             [this](TextTarget& target, const QString& tag) -> std::optional<QString> {
                 // Copied last first, so that the newest three rows read in
                 // the queue's order; chosen top down and queued from the
                 // selection bar (Shift+F6 from the rows, then past Deselect
                 // All and Merge), a key at a time as the picker takes them.
                 const QString items[] = {QStringLiteral("Q%1a.").arg(tag), QStringLiteral("Q%1b.").arg(tag),
                                          QStringLiteral("Q%1c.").arg(tag)};
                 for (int i = 2; i >= 0; --i)
                     if (!copyAsOurs(items[i]))
                         return std::nullopt;
                 const int queued = logged(QStringLiteral("PASTE_QUEUE_START"));
                 if (!target.activate() || !holdForThePicker())
                     return std::nullopt;
                 runXdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150"),
                             QStringLiteral("Down"), QStringLiteral("ctrl+space"), QStringLiteral("Down"),
                             QStringLiteral("ctrl+space"), QStringLiteral("Down"), QStringLiteral("ctrl+space"),
                             QStringLiteral("shift+F6"), QStringLiteral("Right"), QStringLiteral("Right"),
                             QStringLiteral("Return")});
                 if (!waitUntil([&] { return logged(QStringLiteral("PASTE_QUEUE_START")) > queued; })
                     || !waitUntil([&] { return target.focused(); }))
                     return std::nullopt;
                 return items[0] + items[1] + items[2];
             },
             [] {
                 return chord(QStringLiteral("ctrl+v")) + pause(60) + chord(QStringLiteral("ctrl+v")) + pause(60)
                        + chord(QStringLiteral("ctrl+v"));
             }},
        };
    }

private:
    // What the program finds in its folders when it starts: the set-up
    // done and every first-time hint seen (none takes the keyboard or moves
    // the picker's places), a short history, and the saved board.
    static bool prepareProgramFiles()
    {
        QDir(supportDir()).removeRecursively();
        UserDefaults& defaults = UserDefaults::standard();
        defaults.set(QStringLiteral("hasSeenHoldCmdVHint"), true);
        defaults.set(QString::fromLatin1(PickerBannerState::privacyBannerSeenKey), true);
        defaults.set(BoardItemListView::hintSeenKey, true);

        HistoryFile history(supportDir() + QStringLiteral("/ClipboardHistory"));
        history.save({ClipboardItem::makeText(QStringLiteral("an older copy")),
                      ClipboardItem::makeText(QStringLiteral("the oldest copy"))});

        BoardStore library(supportDir() + QStringLiteral("/Boards"));
        Board board;
        board.name = QStringLiteral("Replies");
        board.createdAt = board.updatedAt = QDateTime::currentDateTimeUtc();
        for (const QString& text : boardItems) {
            BoardItem item;
            item.content = item.label = text;
            board.items.append(item);
        }
        library.addNewBoard(board);
        library.drain();
        return true;
    }

    // Made in this order: the files before the program, which reads them
    // as it starts.
    [[maybe_unused]] bool m_filesPrepared = prepareProgramFiles();
    ProgramUnderTest m_app;
    XtermTextTarget m_xterm;
    Mousepad m_mousepad;
    LineEditTextTarget m_lineEdit;
};

} // namespace quorvane::test
