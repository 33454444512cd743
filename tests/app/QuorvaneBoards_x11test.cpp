// Boards as a user meets them, against the built program under openbox: a
// board archive handed to a second start is imported by the running
// program and opened; its items paste into a foreign window with
// Super+Alt+1 and Super+Alt+2, a key that bounces pastes once, and the same
// archive imported again comes back as "Name (2)" with its files. A board
// opened from the picker leaves the keyboard with the window the user came
// from, and a board key pastes there even while the panel's search has
// the keyboard.
#include "PasteTarget.h"
#include "ProgramUnderTest.h"
#include "TestEnvironment.h"
#include "ProgramFiles.h"
#include "XvfbServer.h"
#include "Xdotool.h"
#include "boards/BoardArchive.h"
#include "boards/BoardSession.h"
#include "boards/BoardStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

using namespace quorvane;
using namespace quorvane::test;

namespace {

const QString kGreeting = QStringLiteral("\U0001F44B Hello! You just pasted this with Super+Alt+1.");

QJsonArray storedBoards()
{
    QFile f(supportDir() + QStringLiteral("/Boards/boards.json"));
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).array() : QJsonArray();
}

// The log's entries for board pastes, dropped ones and failed ones too,
// in the order the program made them.
QStringList boardPasteEntries()
{
    static const QRegularExpression entry(QStringLiteral("^\\[[^]]*\\] BOARD_PASTE(_[A-Z]+)?( \\|.*)?$"));
    QStringList entries;
    for (const QString& line : readLog().split(QLatin1Char('\n')))
        if (entry.match(line).hasMatch())
            entries.append(line);
    return entries;
}

// When a log line was written, and the line without that stamp.
QDateTime stampOf(const QString& line)
{
    return QDateTime::fromString(line.mid(1, line.indexOf(QLatin1Char(']')) - 1),
                                 QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString withoutStamp(const QString& line) { return line.mid(line.indexOf(QStringLiteral("] ")) + 2); }

QStringList withoutStamps(const QStringList& lines)
{
    QStringList out;
    for (const QString& line : lines)
        out.append(withoutStamp(line));
    return out;
}

// The sample board, as the user would share it: made by the board code in
// a library of its own and exported.
QString sampleArchive(const QString& folder)
{
    BoardStore library(folder + QStringLiteral("/Boards"));
    BoardSession session;
    session.setBoardStore(&library);
    session.loadSampleBoard();
    Board board;
    board.id = session.workingBoardId();
    board.name = *session.loadedBoardName();
    board.items = session.items();
    const QString path = folder + QStringLiteral("/Sample Board.qvboard");
    EXPECT_FALSE(BoardArchive::exportBoard(board, library.assetsBaseDirectory(), path));
    return path;
}

int startAgain(const QStringList& args)
{
    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(programBinary(), args);
    if (!second.waitForFinished(60000)) {
        second.kill();
        return -1;
    }
    return second.exitCode();
}

// Holds Ctrl+V down until the program has logged that the picker opened.
void holdForThePicker()
{
    xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+v")});
    const bool logged = waitUntil([] { return readLog().contains(QStringLiteral("PICKER_OPEN")); }, 60000);
    xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+v")});
    ASSERT_TRUE(logged) << readLog().toStdString();
}

// The process whose window has the keyboard.
qint64 focusedWindowPid()
{
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("getwindowpid")})
        .trimmed()
        .toLongLong();
}

TEST(BoardsFlow, ABoardOpenedFromThePickerLeavesTheKeyboardWithTheWindowTheUserCameFrom)
{
    QDir(supportDir()).removeRecursively();
    {
        // A saved board of five texts, so its panel has a search field.
        BoardStore library(supportDir() + QStringLiteral("/Boards"));
        Board board;
        board.name = QStringLiteral("Replies");
        board.createdAt = board.updatedAt = QDateTime::currentDateTimeUtc();
        for (const char* text : {"first reply", "second reply", "third reply", "fourth reply", "fifth reply"}) {
            BoardItem item;
            item.content = item.label = QString::fromLatin1(text);
            board.items.append(item);
        }
        library.addNewBoard(board);
        library.drain();
    }
    ProgramUnderTest app;
    ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("EVENT_TAP | ")); }, 60000)) << readLog().toStdString();
    PasteTarget target;
    ASSERT_TRUE(target.waitForLine(QStringLiteral("ready"), 60000));
    ASSERT_TRUE(waitUntil([&] { return focusedWindowPid() == target.pid(); }, 60000));

    // The picker, its Boards tab (Tab goes from tab to tab), Return on the
    // saved board: the picker goes and the panel shows.
    holdForThePicker();
    ASSERT_TRUE(waitUntil([&] { return focusedWindowPid() == app.pid(); }, 60000));
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("Tab"),
             QStringLiteral("Tab"), QStringLiteral("Return")});
    ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("BOARD_START | count=5")); }, 60000))
        << readLog().toStdString();

    // The keyboard is back with the line edit, and stays there: the first
    // board key pastes the first item into it.
    ASSERT_TRUE(waitUntil([&] { return focusedWindowPid() == target.pid(); }, 60000));
    xdotool({QStringLiteral("key"), QStringLiteral("super+alt+1")});
    ASSERT_TRUE(target.waitForText(QStringLiteral("first reply"), 60000))
        << target.lines().join('\n').toStdString() << readLog().toStdString();

    // The window switcher hands the panel the keyboard (into its search):
    // there a board key is the search field's own key, and pastes nothing;
    // the keyboard stays in the panel.
    xdotool({QStringLiteral("key"), QStringLiteral("alt+Tab")});
    ASSERT_TRUE(waitUntil([&] { return focusedWindowPid() == app.pid(); }, 60000));
    xdotool({QStringLiteral("key"), QStringLiteral("super+alt+2")});
    EXPECT_EQ(focusedWindowPid(), app.pid());

    // Back in the line edit by the switcher, the board key pastes there, and
    // a key typed last reaches it after the item: had the key in the search
    // pasted too, the item would be there twice.
    xdotool({QStringLiteral("key"), QStringLiteral("alt+Tab")});
    ASSERT_TRUE(waitUntil([&] { return focusedWindowPid() == target.pid(); }, 60000));
    // The key is held as a hand holds it: a chord a machine lets go of
    // within a few milliseconds can end before the hold is taken.
    xdotool(chord(QStringLiteral("super+alt+2")) + QStringList{QStringLiteral("key"), QStringLiteral("x")});
    EXPECT_TRUE(target.waitForText(QStringLiteral("first replysecond replyx"), 60000))
        << target.lines().join('\n').toStdString() << readLog().toStdString();
}

TEST(BoardsFlow, AnArchiveOpenedFromASecondStartPastesItsItemsIntoTheFrontWindow)
{
    QDir(supportDir()).removeRecursively();
    QTemporaryDir elsewhere;
    const QString archive = sampleArchive(elsewhere.path());

    ProgramUnderTest app;
    ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("EVENT_TAP | ")); }, 60000)) << readLog().toStdString();

    // A second start, as the file manager makes it, hands the file over.
    EXPECT_EQ(startAgain({archive}), 0);
    ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("BOARD_START | count=6")); }, 60000))
        << readLog().toStdString();
    EXPECT_TRUE(readLog().contains(QStringLiteral("BOARD_IMPORT | assets_carried=2 format_version=1 items=6 items_skipped=0")));

    PasteTarget target;
    ASSERT_TRUE(target.waitForLine(QStringLiteral("ready"), 60000));

    // The first item lands in the foreign line edit.
    xdotool({QStringLiteral("key"), QStringLiteral("super+alt+1")});
    ASSERT_TRUE(target.waitForText(kGreeting, 60000)) << target.text().toStdString() << readLog().toStdString();
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
    ASSERT_TRUE(target.waitForText(QString(), 60000));

    // A key that bounces pastes once. The same item asked for again within
    // the debounce time is dropped, counted from when the program took the
    // first paste in: a bounce that began sooner would lose its first
    // press too. The program dates the paste before its log line is
    // written, so the line's stamp plus the debounce time is a moment that
    // window has surely closed by.
    const int debounceMs = BoardSession::Timings{}.debounceMs;
    const QStringList first = boardPasteEntries();
    ASSERT_EQ(first.size(), 1) << readLog().toStdString();
    const QDateTime firstPasteLogged = stampOf(first.first());
    ASSERT_TRUE(firstPasteLogged.isValid()) << first.first().toStdString();
    ASSERT_TRUE(waitUntil([&] { return QDateTime::currentDateTime() >= firstPasteLogged.addMSecs(debounceMs); },
                          debounceMs + 60000));

    // As a real bounce does, the 1 goes down twice while Super and Alt stay
    // held: pressing the whole chord again could put the modifiers down in
    // the middle of the Ctrl+V typed for the first press, which then
    // reaches the window as Ctrl+Alt+Super+V. The first press pastes. The
    // second comes 40 ms later as xdotool sends it, but a busy machine can
    // hold xdotool or the program back past the debounce time, and then it
    // is a real press that pastes again: no timing that xdotool can promise
    // decides which, so either is right, and the window's text must agree
    // with the log. (The debounce rule itself is tested on a fake clock.)
    xdotool({QStringLiteral("keydown"), QStringLiteral("super+alt"), QStringLiteral("key"), QStringLiteral("--delay"),
             QStringLiteral("40"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("keyup"),
             QStringLiteral("super+alt")});
    ASSERT_TRUE(waitUntil([] { return boardPasteEntries().size() >= 3; }, 60000)) << readLog().toStdString();
    const QString pasted = withoutStamp(first.first());
    const QStringList bounce = withoutStamps(boardPasteEntries().mid(1));
    const QStringList debounced{pasted, QStringLiteral("BOARD_PASTE_DEBOUNCED")};
    const QStringList pastedTwice{pasted, pasted};
    ASSERT_TRUE(bounce == debounced || bounce == pastedTwice) << readLog().toStdString();
    // Each paste the window gets changes its text once; the clearing
    // before the bounce is the empty text.
    QStringList typed{kGreeting, QString(), kGreeting};
    if (bounce == pastedTwice)
        typed.append(kGreeting + kGreeting);
    EXPECT_TRUE(waitUntil([&] { return target.texts().size() >= typed.size(); }, 60000))
        << target.lines().join('\n').toStdString() << readLog().toStdString();
    QStringList texts = target.texts();
    for (QString& text : texts)
        text.remove(0, 5);
    EXPECT_EQ(texts, typed) << readLog().toStdString();

    // The image item goes to the clipboard as an image.
    xdotool({QStringLiteral("key"), QStringLiteral("super+alt+2")});
    QByteArray png;
    ASSERT_TRUE(waitUntil([&] {
        png = runTool(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                QStringLiteral("-t"), QStringLiteral("image/png")});
        return png.startsWith("\x89PNG");
    }, 60000)) << readLog().toStdString();
    EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(960, 480));

    // The same archive once more: a new board beside the first, with its
    // own copies of the files.
    EXPECT_EQ(startAgain({archive}), 0);
    ASSERT_TRUE(waitUntil([] { return storedBoards().size() == 2; }, 60000)) << readLog().toStdString();
    const QJsonObject second = storedBoards().at(0).toObject();
    EXPECT_EQ(second.value(QStringLiteral("name")).toString(), QStringLiteral("Sample Board (2)"));
    EXPECT_EQ(storedBoards().at(1).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Sample Board"));
    const QString folder = supportDir() + QStringLiteral("/Boards/assets/") + second.value(QStringLiteral("id")).toString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);

    // The library is whole on disk after the program quits.
    app.stop();
    EXPECT_EQ(storedBoards().size(), 2);
}

} // namespace
