// Boards as a user meets them, against the built program under openbox: a
// board archive handed to a second start is imported by the running
// program and opened; its items paste into a foreign window with
// Super+Alt+1 and Super+Alt+2, a key that bounces pastes once, and the same
// archive imported again comes back as "Name (2)" with its files.
#include "PasteTarget.h"
#include "TestEnvironment.h"
#include "ProgramFiles.h"
#include "XvfbServer.h"
#include "boards/BoardArchive.h"
#include "boards/BoardSession.h"
#include "boards/BoardStore.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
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

void xdotool(const QStringList& args)
{
    int rc = -1;
    runTool(QStringLiteral("xdotool"), args, &rc);
    ASSERT_EQ(rc, 0) << args.join(' ').toStdString();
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
    if (!second.waitForFinished(15000)) {
        second.kill();
        return -1;
    }
    return second.exitCode();
}

class Quorvane {
public:
    Quorvane()
    {
        // A user past the first-run window: boards are imported at once.
        markSetUpFinished();
        m_proc.setProcessChannelMode(QProcess::ForwardedChannels);
        m_proc.start(programBinary(), {});
        m_proc.waitForStarted(5000);
    }
    ~Quorvane() { quit(); }
    void quit()
    {
        if (m_proc.state() == QProcess::NotRunning)
            return;
        ::kill(static_cast<pid_t>(m_proc.processId()), SIGTERM);
        if (!m_proc.waitForFinished(5000))
            m_proc.kill();
    }

private:
    QProcess m_proc;
};

TEST(BoardsFlow, AnArchiveOpenedFromASecondStartPastesItsItemsIntoTheFrontWindow)
{
    QDir(supportDir()).removeRecursively();
    QTemporaryDir elsewhere;
    const QString archive = sampleArchive(elsewhere.path());

    Quorvane app;
    ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("EVENT_TAP | ")); }, 10000)) << readLog().toStdString();

    // A second start, as the file manager makes it, hands the file over.
    EXPECT_EQ(startAgain({archive}), 0);
    ASSERT_TRUE(waitUntil([] { return readLog().contains(QStringLiteral("BOARD_START | count=6")); }, 15000))
        << readLog().toStdString();
    EXPECT_TRUE(readLog().contains(QStringLiteral("BOARD_IMPORT | assets_carried=2 format_version=1 items=6 items_skipped=0")));

    PasteTarget target;
    ASSERT_TRUE(target.waitForLine(QStringLiteral("ready"), 20000));

    // The first item lands in the foreign line edit.
    xdotool({QStringLiteral("key"), QStringLiteral("super+alt+1")});
    ASSERT_TRUE(target.waitForText(kGreeting, 20000)) << target.text().toStdString() << readLog().toStdString();
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
    ASSERT_TRUE(target.waitForText(QString(), 20000));

    // A key that bounces within a quarter second pastes once. As a real
    // bounce does, the 1 goes down twice while Super and Alt stay held:
    // pressing the whole chord again could put the modifiers down in the
    // middle of the Ctrl+V typed for the first press, which then reaches
    // the window as Ctrl+Alt+Super+V. The two presses are 40 ms apart as
    // xdotool sends them, but a busy machine can hold xdotool back for
    // longer: then both are real presses and both paste. Either way the log
    // says which it was, and the text must agree. (The quarter-second rule
    // itself is tested on a fake clock.)
    xdotool({QStringLiteral("keydown"), QStringLiteral("super+alt"), QStringLiteral("key"), QStringLiteral("--delay"),
             QStringLiteral("40"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("keyup"),
             QStringLiteral("super+alt")});
    ASSERT_TRUE(waitUntil([] {
        const QString log = readLog();
        return log.count(QStringLiteral("BOARD_PASTE_DEBOUNCED")) == 1 || log.count(QStringLiteral("BOARD_PASTE |")) == 3;
    }, 20000)) << readLog().toStdString();
    if (readLog().count(QStringLiteral("BOARD_PASTE_DEBOUNCED")) == 1) {
        ASSERT_TRUE(waitUntil([] { return readLog().count(QStringLiteral("SYNTH_PASTE")) >= 2; }, 20000));
        EXPECT_EQ(readLog().count(QStringLiteral("BOARD_PASTE |")), 2) << readLog().toStdString();
        EXPECT_TRUE(target.waitForText(kGreeting, 20000)) << target.lines().join('\n').toStdString() << readLog().toStdString();
    } else {
        EXPECT_TRUE(target.waitForText(kGreeting + kGreeting, 20000)) << target.lines().join('\n').toStdString() << readLog().toStdString();
    }

    // The image item goes to the clipboard as an image.
    xdotool({QStringLiteral("key"), QStringLiteral("super+alt+2")});
    QByteArray png;
    ASSERT_TRUE(waitUntil([&] {
        png = runTool(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                QStringLiteral("-t"), QStringLiteral("image/png")});
        return png.startsWith("\x89PNG");
    }, 20000)) << readLog().toStdString();
    EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(960, 480));

    // The same archive once more: a new board beside the first, with its
    // own copies of the files.
    EXPECT_EQ(startAgain({archive}), 0);
    ASSERT_TRUE(waitUntil([] { return storedBoards().size() == 2; }, 15000)) << readLog().toStdString();
    const QJsonObject second = storedBoards().at(0).toObject();
    EXPECT_EQ(second.value(QStringLiteral("name")).toString(), QStringLiteral("Sample Board (2)"));
    EXPECT_EQ(storedBoards().at(1).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Sample Board"));
    const QString folder = supportDir() + QStringLiteral("/Boards/assets/") + second.value(QStringLiteral("id")).toString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);

    // The library is whole on disk after the program quits.
    app.quit();
    EXPECT_EQ(storedBoards().size(), 2);
}

} // namespace
