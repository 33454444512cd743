// The X11 clipboard backend against real foreign owners (xclip and a Qt
// helper program) on an X server of the test's own.
#include "platform/x11/X11Pasteboard.h"

#include "platform/PasteboardFormats.h"
#include "TestEnvironment.h"
#include "XvfbServer.h"

#include <QBuffer>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace quorvane;
using namespace quorvane::test;

namespace {

const QString kXclip = QStringLiteral("xclip");

// Runs a program to its end while our event loop keeps running, so that
// our own process can serve it the clipboard meanwhile.
QByteArray runServed(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.closeWriteChannel();
    const bool ended = waitUntil([&] { return p.state() == QProcess::NotRunning; }, 60000);
    if (!ended) {
        p.kill();
        p.waitForFinished(1000);
    }
    if (exitCode)
        *exitCode = ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

// What another program reading the clipboard gets for `target`.
QByteArray clipboardAs(const QString& target, int* exitCode = nullptr)
{
    return runServed(kXclip, {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"),
                              QStringLiteral("-t"), target}, exitCode);
}

QByteArray pngOf(int width, int height, bool noise)
{
    QImage image(width, height, QImage::Format_RGB32);
    if (noise) {
        auto* rng = QRandomGenerator::global();
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = rng->generate() | 0xff000000u;
        }
    } else {
        image.fill(Qt::darkCyan);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString largeText(qsizetype bytes)
{
    QString text;
    const QString line = QStringLiteral("Zeile mit Umlauten äöü und einem Häkchen ✓ – %1\n");
    for (int i = 0; text.size() * 1.1 < bytes; ++i)
        text += line.arg(i);
    return text;
}

// A reader that waits for a slow owner: a busy machine can keep an owner
// from answering for longer than the usual time-out, and only the tests of
// the time-out itself are about giving up.
X11PasteboardOptions patientOptions()
{
    X11PasteboardOptions options;
    options.targetTimeoutMs = 600000;
    options.primaryReadTimeoutMs = 600000;
    return options;
}

// The Qt helper program as a foreign owner; told to exit through stdin.
class QtOwner {
public:
    explicit QtOwner(const QStringList& args)
    {
        m_proc.setProgram(helperPath(QStringLiteral("qvclipowner")));
        m_proc.setArguments(args);
        m_proc.start();
        m_ready = waitUntil([&] { return m_out.append(m_proc.readAllStandardOutput()).contains("ready\n"); }, 60000);
    }
    ~QtOwner()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.kill();
            m_proc.waitForFinished(2000);
        }
    }
    bool ready() const { return m_ready; }
    // Sends it a line: "copy TEXT" copies TEXT anew, "answer" ends a hang.
    void say(const QByteArray& line) { m_proc.write(line + '\n'); }
    // Asks it to exit and waits (serving it meanwhile) until it has.
    bool exit()
    {
        m_proc.write("exit\n");
        return waitUntil([&] { return m_proc.state() == QProcess::NotRunning; }, 60000);
    }
    QByteArray output()
    {
        m_out.append(m_proc.readAllStandardOutput());
        return m_out;
    }
    QByteArray errors() { return m_proc.readAllStandardError(); }

private:
    QProcess m_proc;
    QByteArray m_out;
    bool m_ready = false;
};

class X11PasteboardTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        m_owners.clear();
        m_board.reset();
    }

    X11Pasteboard& board(const X11PasteboardOptions& options = patientOptions())
    {
        m_board = std::make_unique<X11Pasteboard>(options);
        // The quiet look at what is already there starts on the next turn
        // of the event loop.
        EXPECT_TRUE(waitPastTimers(0));
        return *m_board;
    }

    QString writeFile(const QByteArray& data)
    {
        const QString path = m_dir.filePath(QStringLiteral("file-%1").arg(m_files++));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(data);
        return path;
    }

    // xclip owning `data` as `target` (without a target xclip offers UTF8_STRING only).
    ForeignClient& xclipOwner(const QByteArray& data, const QString& target = {})
    {
        const QString path = writeFile(data);
        QStringList args{QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard")};
        if (!target.isEmpty())
            args << QStringLiteral("-t") << target;
        args << QStringLiteral("-i") << path;
        m_owners.push_back(std::make_unique<ForeignClient>(kXclip, args));
        return *m_owners.back();
    }

    bool waitForCount(qint64 count, int timeoutMs = 60000)
    {
        return waitUntil([&] { return m_board->changeCount() >= count; }, timeoutMs);
    }

    // A copy made last, as a marker: the server sends us its events in the
    // order it made them, so once the marker is read, every event from
    // before it has been handled, and what it did not bring by then it
    // never will.
    void copyMarker()
    {
        const qint64 before = m_board->changeCount();
        xclipOwner("marker");
        ASSERT_TRUE(waitUntil([&] {
            return m_board->changeCount() > before && m_board->contents().text == QStringLiteral("marker");
        }, 60000));
    }

    QTemporaryDir m_dir;
    int m_files = 0;
    std::unique_ptr<X11Pasteboard> m_board;
    std::vector<std::unique_ptr<ForeignClient>> m_owners;
};

} // namespace

TEST_F(X11PasteboardTest, IsAvailableOnX11)
{
    EXPECT_TRUE(board().isAvailable());
    EXPECT_EQ(m_board->changeCount(), 0);
}

struct FlavourCase {
    const char* name;
    QString target;
    QByteArray data;
    std::function<void(const PasteboardContents&)> check;
};

TEST_F(X11PasteboardTest, ReadsEachFlavourFromXclip)
{
    const QByteArray png = pngOf(64, 48, false);
    const QByteArray jpeg = [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImage(20, 10, QImage::Format_RGB32).save(&buffer, "JPEG");
        return bytes;
    }();
    const QList<FlavourCase> cases{
        {"lone UTF8_STRING", {}, "grüße ✓", [](const PasteboardContents& c) {
             EXPECT_EQ(c.types, QStringList{QStringLiteral("text/plain")});
             EXPECT_EQ(c.text, QStringLiteral("grüße ✓"));
         }},
        {"text/plain;charset=utf-8", QStringLiteral("text/plain;charset=utf-8"), "ünïcode", [](const auto& c) {
             EXPECT_EQ(c.text, QStringLiteral("ünïcode"));
         }},
        {"text/html", QStringLiteral("text/html"), "<b>bold</b> <code>x</code>", [](const auto& c) {
             EXPECT_EQ(c.html, QByteArray("<b>bold</b> <code>x</code>"));
             EXPECT_FALSE(c.text.has_value());
         }},
        {"text/rtf", QStringLiteral("text/rtf"), "{\\rtf1 hi}", [](const auto& c) {
             EXPECT_EQ(c.rtf, QByteArray("{\\rtf1 hi}"));
         }},
        {"application/rtf", QStringLiteral("application/rtf"), "{\\rtf1 ho}", [](const auto& c) {
             EXPECT_EQ(c.rtf, QByteArray("{\\rtf1 ho}"));
         }},
        {"image/png", QStringLiteral("image/png"), png, [png](const auto& c) {
             EXPECT_EQ(c.image, png);
             EXPECT_EQ(c.imageType, QStringLiteral("image/png"));
         }},
        {"image/jpeg", QStringLiteral("image/jpeg"), jpeg, [jpeg](const auto& c) {
             EXPECT_EQ(c.image, jpeg);
             EXPECT_EQ(c.imageType, QStringLiteral("image/jpeg"));
         }},
        {"text/uri-list", QStringLiteral("text/uri-list"), "# comment\r\nfile:///tmp/a%20b.txt\r\nhttps://example.org/\r\n",
         [](const auto& c) {
             EXPECT_EQ(c.fileUrls, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt"))});
         }},
        {"gnome-copied-files", QStringLiteral("x-special/gnome-copied-files"), "cut\nfile:///tmp/x\nfile:///tmp/y",
         [](const auto& c) {
             EXPECT_EQ(c.fileUrls, (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/x")),
                                                QUrl::fromLocalFile(QStringLiteral("/tmp/y"))}));
         }},
    };
    board();
    qint64 expected = m_board->changeCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        xclipOwner(c.data, c.target);
        ASSERT_TRUE(waitForCount(++expected));
        const PasteboardContents contents = m_board->contents();
        if (!c.target.isEmpty()) {
            EXPECT_EQ(contents.types, QStringList{c.target});
        }
        c.check(contents);
        EXPECT_EQ(m_board->lastOwnerPid(), m_owners.back()->process().processId());
    }
}

TEST_F(X11PasteboardTest, ReadsTheFormatsOfAQtOwnerAndListsOnlyMimeTypes)
{
    QTemporaryDir dir;
    const QByteArray png = pngOf(40, 30, false);
    QFile f(dir.filePath(QStringLiteral("a.png")));
    f.open(QIODevice::WriteOnly);
    f.write(png);
    f.close();
    board();
    QtOwner owner({QStringLiteral("--text"), QStringLiteral("plain ✓"),
                   QStringLiteral("--set"), QStringLiteral("text/html=<i>rich</i>"),
                   QStringLiteral("--set"), QStringLiteral("text/rtf={\\rtf1 r}"),
                   QStringLiteral("--file"), QStringLiteral("image/png=") + f.fileName(),
                   QStringLiteral("--set"), QStringLiteral("text/uri-list=file:///etc/hosts\r\n")});
    ASSERT_TRUE(owner.ready());
    ASSERT_TRUE(waitForCount(1));
    const PasteboardContents c = m_board->contents();
    EXPECT_EQ(c.text, QStringLiteral("plain ✓"));
    EXPECT_EQ(c.html, QByteArray("<i>rich</i>"));
    EXPECT_EQ(c.rtf, QByteArray("{\\rtf1 r}"));
    EXPECT_EQ(c.image, png);
    EXPECT_EQ(c.fileUrls, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/etc/hosts"))});
    for (const char* type : {"text/plain", "text/html", "text/rtf", "image/png", "text/uri-list"})
        EXPECT_TRUE(c.hasType(QString::fromLatin1(type))) << type;
    for (const char* meta : {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "UTF8_STRING", "STRING", "TEXT",
                             "application/x-qt-image"})
        EXPECT_FALSE(c.hasType(QString::fromLatin1(meta))) << meta;
    // Only what capture needs was asked for, not the owner's many image conversions.
    EXPECT_FALSE(owner.output().contains("served image/bmp"));
}

TEST_F(X11PasteboardTest, TextOfAGtkOwnerKeepsTheLineEndsTheProgramHolds)
{
    // What a GTK 3 text view offers for two copied lines: its MIME text
    // types carry CRLF line ends, the X text types the text as it is.
    const QByteArray lf = "first line\nsecond line";
    const QByteArray crlf = "first line\r\nsecond line";
    QStringList offers;
    for (const auto& [target, bytes] : QList<std::pair<QString, QByteArray>>{
             {QStringLiteral("GTK_TEXT_BUFFER_CONTENTS"), "\x01"},
             {QStringLiteral("UTF8_STRING"), lf},
             {QStringLiteral("COMPOUND_TEXT"), lf},
             {QStringLiteral("TEXT"), lf},
             {QStringLiteral("STRING"), lf},
             {QStringLiteral("text/plain;charset=utf-8"), crlf},
             {QStringLiteral("text/plain"), crlf}})
        offers << target + QLatin1Char('=') + writeFile(bytes);
    board();
    ForeignClient owner(helperPath(QStringLiteral("qvrawowner")), offers, {}, /*keepInputOpen=*/true);
    ASSERT_TRUE(waitForCount(1)) << owner.process().readAllStandardError().toStdString();
    const PasteboardContents contents = m_board->contents();
    EXPECT_EQ(contents.text.value_or(QString()).toStdString(), lf.toStdString());
    EXPECT_TRUE(contents.hasType(QStringLiteral("text/plain;charset=utf-8")));
}

TEST_F(X11PasteboardTest, LargeTextAndImageArriveWhole)
{
    const QString text = largeText(1 << 20);
    const QByteArray png = pngOf(2600, 2200, true); // above any single-request size: incremental transfer
    ASSERT_GT(png.size(), 16 << 20);
    board();
    {
        QtOwner owner({QStringLiteral("--text-file"), writeFile(text.toUtf8())}); // Qt sends large data incrementally
        ASSERT_TRUE(owner.ready());
        ASSERT_TRUE(waitForCount(1));
        EXPECT_EQ(m_board->contents().text, text);
    }
    const qint64 before = m_board->changeCount();
    xclipOwner(text.toUtf8());
    ASSERT_TRUE(waitForCount(before + 1));
    EXPECT_EQ(m_board->contents().text, text);
    xclipOwner(png, QStringLiteral("image/png"));
    ASSERT_TRUE(waitForCount(before + 2, 60000));
    EXPECT_EQ(m_board->contents().image->size(), png.size());
    EXPECT_EQ(m_board->contents().image, png);
}

TEST_F(X11PasteboardTest, TargetOverTheSizeCapIsLeftOutAndTheRestRead)
{
    X11PasteboardOptions options = patientOptions();
    options.maxTargetBytes = 100 * 1024;
    board(options);
    {
        // Qt sends this in one piece.
        QtOwner owner({QStringLiteral("--text-file"), writeFile(largeText(400 * 1024).toUtf8()),
                       QStringLiteral("--set"), QStringLiteral("text/html=<p>small</p>")});
        ASSERT_TRUE(owner.ready());
        ASSERT_TRUE(waitForCount(1));
        const PasteboardContents c = m_board->contents();
        EXPECT_FALSE(c.text.has_value());
        EXPECT_TRUE(c.hasType(QStringLiteral("text/plain")));
        EXPECT_EQ(c.html, QByteArray("<p>small</p>"));
    }
    // xclip sends this incrementally; the transfer is given up midway.
    const qint64 before = m_board->changeCount();
    xclipOwner(largeText(2 << 20).toUtf8());
    ASSERT_TRUE(waitUntil([&] {
        return m_board->changeCount() > before && m_board->lastOwnerPid() == m_owners.back()->process().processId();
    }));
    EXPECT_EQ(m_board->contents().types, QStringList{QStringLiteral("text/plain")});
    EXPECT_FALSE(m_board->contents().text.has_value());
}

// What an owner lists costs a bounded amount: a list longer than any
// program offers is not read at all, whether it comes in one reply or in
// chunks, and the next ordinary copy is read whole. Owners that make up
// new types at every copy fill the names kept from one copy to the next
// for a while: each list still comes out whole.
TEST_F(X11PasteboardTest, ATargetsListLongerThanAnyProgramOffersIsNotRead)
{
    board();
    struct Case {
        const char* what;
        QStringList args;
        qsizetype types;
    };
    const auto thousandFrom = [](int first) {
        return QStringList{QStringLiteral("targets"), QStringLiteral("1000"), QStringLiteral("1000"),
                           QStringLiteral("--first"), QString::number(first)};
    };
    const QList<Case> cases{
        {"1,000 types", thousandFrom(0), 1000},
        {"1,000 types, 900 of them new", thousandFrom(900), 1000},
        {"1,000 more, 900 of them new", thousandFrom(1800), 1000},
        {"1,000 more again, 900 of them new", thousandFrom(2700), 1000},
        {"1,000 more still, 900 of them new", thousandFrom(3600), 1000},
        {"1,000 further, 900 of them new", thousandFrom(4500), 1000},
        {"5,000 types in one reply", {QStringLiteral("targets"), QStringLiteral("5000"), QStringLiteral("5000")}, 0},
        {"200,000 types in chunks", {QStringLiteral("targets"), QStringLiteral("200000"), QStringLiteral("200000")}, 0},
        {"1,000,000 entries going round three types",
         {QStringLiteral("targets"), QStringLiteral("1000000"), QStringLiteral("3")}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 before = m_board->changeCount();
        {
            ForeignClient owner(helperPath(QStringLiteral("qvhostileowner")), c.args, {}, /*keepInputOpen=*/true);
            ASSERT_TRUE(waitUntil([&] {
                return m_board->changeCount() > before && m_board->lastOwnerPid() == owner.process().processId();
            }));
            EXPECT_EQ(m_board->contents().types.size(), c.types);
            EXPECT_FALSE(m_board->contents().text.has_value());
            owner.process().write("exit\n");
            ASSERT_TRUE(waitUntil([&] { return owner.process().state() == QProcess::NotRunning; }));
        }
        copyMarker();
    }
}

// An owner takes the clipboard thousands of times while our event loop is
// busy elsewhere: the changes are looked into a turn of the loop at a
// time, at the newest owner of each turn, whose copy is read; not with a
// look (and its round trips to the server) for every change.
TEST_F(X11PasteboardTest, ABurstOfOwnerChangesIsLookedIntoAtTheNewestOwnerOnly)
{
    board();
    int looks = 0;
    m_board->setReadGate([&](const PasteboardOrigin&) {
        ++looks;
        return true;
    });
    ForeignClient owner(helperPath(QStringLiteral("qvhostileowner")),
                        {QStringLiteral("churn"), QStringLiteral("100000"), QStringLiteral("--times"),
                         QStringLiteral("2000")},
                        {}, /*keepInputOpen=*/true);
    QByteArray out;
    ASSERT_TRUE(readOutputUntil(owner.process(), out, "taken 2000\n"));
    ASSERT_TRUE(waitUntil([&] { return m_board->contents().text == QStringLiteral("churn 2000"); }));
    EXPECT_LT(looks, 100);
}

TEST_F(X11PasteboardTest, SlowTargetTimesOutAndTheRestIsRead)
{
    // The time-out is the one real wait left: the HTML, asked for when the
    // text is given up, must be answered within it once the owner is let
    // go, so it is long enough for a busy machine.
    X11PasteboardOptions options;
    options.targetTimeoutMs = 4000;
    board(options);
    // The owner hangs on the text until the read has given up on it; its
    // late answer must not be taken for the HTML asked for next.
    QtOwner owner({QStringLiteral("--text"), QStringLiteral("slow"), QStringLiteral("--set"),
                   QStringLiteral("text/html=<p>fast</p>"), QStringLiteral("--hang"), QStringLiteral("text/plain")});
    ASSERT_TRUE(owner.ready());
    ASSERT_TRUE(waitUntil([&] { return owner.output().contains("served text/plain"); }, 60000));
    // The read's time-out started before the owner was asked; it is a
    // coarse timer, which may fire up to 5% late.
    ASSERT_TRUE(waitPastTimers(options.targetTimeoutMs * 21 / 20 + 1));
    owner.say("answer");
    ASSERT_TRUE(waitForCount(1));
    const PasteboardContents c = m_board->contents();
    EXPECT_FALSE(c.text.has_value());
    EXPECT_EQ(c.html, QByteArray("<p>fast</p>"));
}

TEST_F(X11PasteboardTest, NewerChangeReplacesAReadInProgress)
{
    // The first owner hangs on its text until told, and the read waits for
    // it: the newer change comes in the middle.
    board();
    QtOwner slow({QStringLiteral("--text"), QStringLiteral("first"), QStringLiteral("--hang"), QStringLiteral("text/plain")});
    ASSERT_TRUE(slow.ready());
    ASSERT_TRUE(waitUntil([&] { return slow.output().contains("served text/plain"); }));
    QStringList published;
    QObject::connect(m_board.get(), &Pasteboard::changed, m_board.get(),
                     [&] { published.append(m_board->contents().text.value_or(QString())); });
    xclipOwner("second");
    ASSERT_TRUE(waitForCount(1));
    EXPECT_EQ(m_board->contents().text, QStringLiteral("second"));
    // The first owner answers late, then copies anew: its late answer
    // reaches us before that copy does.
    slow.say("answer");
    slow.say("copy third");
    ASSERT_TRUE(waitForCount(2));
    EXPECT_EQ(published, (QStringList{QStringLiteral("second"), QStringLiteral("third")}));
    EXPECT_EQ(m_board->changeCount(), 2);
}

TEST_F(X11PasteboardTest, CountsEachForeignChangeOnce)
{
    board();
    QSignalSpy spy(m_board.get(), &Pasteboard::changed);
    for (int i = 1; i <= 3; ++i) {
        xclipOwner(QByteArray("copy ") + QByteArray::number(i));
        ASSERT_TRUE(waitForCount(i));
        EXPECT_EQ(m_board->contents().text, QStringLiteral("copy %1").arg(i));
    }
    copyMarker();
    EXPECT_EQ(m_board->changeCount(), 4);
    EXPECT_EQ(spy.count(), 4);
}

// The contents stand for what the clipboard holds now only while they are
// another program's copy as read: a paste may take them without reading
// the owner again. Our own write, and a copy kept after its owner exited
// (served by us), are left to be read as any program reads them.
TEST_F(X11PasteboardTest, CurrentContentsAreAForeignCopyAlreadyRead)
{
    board();
    EXPECT_EQ(m_board->currentContents(), std::nullopt);
    ForeignClient& owner = xclipOwner("copied elsewhere");
    ASSERT_TRUE(waitForCount(1));
    const std::optional<PasteboardContents> read = m_board->currentContents();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->text, QStringLiteral("copied elsewhere"));

    owner.terminate();
    ASSERT_TRUE(waitUntil([] { return clipboardAs(QStringLiteral("UTF8_STRING")) == "copied elsewhere"; }));
    EXPECT_EQ(m_board->currentContents(), std::nullopt);

    xclipOwner("second copy");
    ASSERT_TRUE(waitForCount(2));
    EXPECT_EQ(m_board->currentContents().value_or(PasteboardContents()).text, QStringLiteral("second copy"));
    // A newer copy the server holds while our loop has not turned since:
    // not read yet, so nothing stands for it.
    xclipOwner("third copy");
    const auto serverHolds = [](const QByteArray& text) {
        QProcess out;
        out.start(kXclip, {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
        return out.waitForFinished(10000) && out.readAllStandardOutput() == text;
    };
    QDeadlineTimer deadline(60000);
    while (!serverHolds("third copy") && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(m_board->currentContents(), std::nullopt);
    ASSERT_TRUE(waitForCount(3));
    EXPECT_EQ(m_board->currentContents().value_or(PasteboardContents()).text, QStringLiteral("third copy"));
    PasteboardPayload own;
    own.setPlainText(QStringLiteral("ours"));
    m_board->write(own);
    EXPECT_EQ(m_board->currentContents(), std::nullopt);
}

TEST_F(X11PasteboardTest, ContentsAlreadyThereAreReadButNotAChange)
{
    xclipOwner("before start");
    ASSERT_TRUE(waitUntil([] { return clipboardAs(QStringLiteral("UTF8_STRING")) == "before start"; }));
    m_board = std::make_unique<X11Pasteboard>(patientOptions());
    QSignalSpy spy(m_board.get(), &Pasteboard::changed);
    ASSERT_TRUE(waitUntil([&] { return m_board->contents().text.has_value(); }));
    EXPECT_EQ(m_board->contents().text, QStringLiteral("before start"));
    EXPECT_EQ(m_board->changeCount(), 0);
    EXPECT_EQ(spy.count(), 0);
}

struct MarkerCase {
    const char* name;
    QStringList ownerArgs;
    bool marked;
    bool hintListed;
};

TEST_F(X11PasteboardTest, MarkedChangesPublishTheirTypesWithoutReadingData)
{
    const QList<MarkerCase> cases{
        {"concealed", {QStringLiteral("--set"), QStringLiteral("org.nspasteboard.ConcealedType=")}, true, false},
        {"transient", {QStringLiteral("--set"), QStringLiteral("org.nspasteboard.TransientType=")}, true, false},
        {"auto-generated", {QStringLiteral("--set"), QStringLiteral("org.nspasteboard.AutoGeneratedType=")}, true, false},
        {"hint secret", {QStringLiteral("--set"), QStringLiteral("x-kde-passwordManagerHint=secret")}, true, true},
        {"hint other", {QStringLiteral("--set"), QStringLiteral("x-kde-passwordManagerHint=public")}, false, false},
    };
    board().setReadMarkedContents(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 before = m_board->changeCount();
        QtOwner owner(QStringList{QStringLiteral("--text"), QStringLiteral("hunter2")} + c.ownerArgs);
        ASSERT_TRUE(owner.ready());
        // The previous owner's exit may count as a change of its own first.
        ASSERT_TRUE(waitUntil([&] {
            return m_board->changeCount() > before && m_board->contents().hasType(QStringLiteral("text/plain"));
        }));
        const PasteboardContents contents = m_board->contents();
        EXPECT_TRUE(contents.hasType(QStringLiteral("text/plain")));
        EXPECT_EQ(contents.hasType(QStringLiteral("x-kde-passwordManagerHint")), c.hintListed);
        EXPECT_EQ(PasteboardFormats::hasPrivacyMarker(contents.types), c.marked);
        EXPECT_EQ(contents.text.has_value(), !c.marked);
        EXPECT_EQ(owner.output().contains("served text/plain"), !c.marked);
    }
}

TEST_F(X11PasteboardTest, MarkedChangesAreReadWhenAllowed)
{
    board().setReadMarkedContents(true);
    QtOwner owner({QStringLiteral("--text"), QStringLiteral("hunter2"), QStringLiteral("--set"),
                   QStringLiteral("org.nspasteboard.ConcealedType=")});
    ASSERT_TRUE(owner.ready());
    ASSERT_TRUE(waitForCount(1));
    EXPECT_EQ(m_board->contents().text, QStringLiteral("hunter2"));
    EXPECT_TRUE(m_board->contents().hasType(QStringLiteral("org.nspasteboard.ConcealedType")));
}

TEST_F(X11PasteboardTest, OwnWriteIsCountedOnceAndServedInEveryFormat)
{
    const QByteArray png = pngOf(32, 16, false);
    PasteboardPayload payload;
    payload.set(QStringLiteral("text/html"), "<b>own</b>");
    payload.set(QStringLiteral("text/rtf"), "{\\rtf1 own}");
    payload.set(QStringLiteral("text/plain"), "own ✓");
    payload.set(QStringLiteral("image/png"), png);
    payload.set(QStringLiteral("text/uri-list"), "file:///etc/hosts\r\n");
    board();
    QSignalSpy spy(m_board.get(), &Pasteboard::changed);

    const qint64 written = m_board->write(payload);
    EXPECT_EQ(written, 1);
    EXPECT_EQ(m_board->changeCount(), 1);
    EXPECT_EQ(m_board->contents().text, QStringLiteral("own ✓"));
    EXPECT_EQ(m_board->contents().image, png);

    EXPECT_EQ(clipboardAs(QStringLiteral("text/html")), QByteArray("<b>own</b>"));
    EXPECT_EQ(clipboardAs(QStringLiteral("text/rtf")), QByteArray("{\\rtf1 own}"));
    EXPECT_EQ(clipboardAs(QStringLiteral("UTF8_STRING")), QByteArray("own ✓"));
    EXPECT_EQ(clipboardAs(QStringLiteral("image/png")), png);
    EXPECT_EQ(clipboardAs(QStringLiteral("text/uri-list")), QByteArray("file:///etc/hosts\r\n"));

    // Events arrive in order: once the next foreign change is in, the
    // notification of our own write has been handled too.
    xclipOwner("after");
    ASSERT_TRUE(waitForCount(2));
    copyMarker();
    EXPECT_EQ(m_board->changeCount(), 3);
    EXPECT_EQ(spy.count(), 2); // the foreign changes only
}

TEST_F(X11PasteboardTest, EmptyWriteClearsTheClipboard)
{
    board();
    xclipOwner("something");
    ASSERT_TRUE(waitForCount(1));
    EXPECT_EQ(m_board->write(PasteboardPayload()), 2);
    EXPECT_TRUE(m_board->contents().isEmpty());
    int rc = 0;
    clipboardAs(QStringLiteral("TARGETS"), &rc);
    EXPECT_NE(rc, 0);
    xclipOwner("later");
    ASSERT_TRUE(waitForCount(3));
    copyMarker();
    EXPECT_EQ(m_board->changeCount(), 4);
}

TEST_F(X11PasteboardTest, KeepsTheContentsOfAnExitingQtOwner)
{
    const QByteArray png = pngOf(120, 80, true);
    board();
    ASSERT_TRUE(m_board->isKeepingContents());
    QtOwner owner({QStringLiteral("--text"), QStringLiteral("keep me ✓"), QStringLiteral("--set"),
                   QStringLiteral("text/html=<u>keep</u>"), QStringLiteral("--file"),
                   QStringLiteral("image/png=") + writeFile(png)});
    ASSERT_TRUE(owner.ready());
    ASSERT_TRUE(waitForCount(1));
    QSignalSpy spy(m_board.get(), &Pasteboard::changed);
    ASSERT_TRUE(owner.exit());
    // The owner's request to save was answered: it did not wait for the manager.
    EXPECT_FALSE(owner.errors().contains("clipboard manager"));
    EXPECT_EQ(clipboardAs(QStringLiteral("UTF8_STRING")), QByteArray("keep me ✓"));
    EXPECT_EQ(clipboardAs(QStringLiteral("text/html")), QByteArray("<u>keep</u>"));
    EXPECT_EQ(clipboardAs(QStringLiteral("image/png")), png);
    copyMarker();
    EXPECT_EQ(m_board->changeCount(), 2);
    EXPECT_EQ(spy.count(), 1); // the marker only
}

TEST_F(X11PasteboardTest, KeepsTheContentsOfAKilledOwner)
{
    board();
    ForeignClient& owner = xclipOwner("still here");
    ASSERT_TRUE(waitForCount(1));
    owner.terminate();
    int rc = -1;
    QByteArray text;
    ASSERT_TRUE(waitUntil([&] { text = clipboardAs(QStringLiteral("UTF8_STRING"), &rc); return rc == 0; }));
    EXPECT_EQ(text, QByteArray("still here"));
    EXPECT_EQ(m_board->changeCount(), 1);
    EXPECT_EQ(m_board->contents().text, QStringLiteral("still here"));
}

// The owner goes away at once, before Qt has even seen it take the
// clipboard: Qt's idea of the server time is then older than that owner's
// claim, and taking the clipboard over must still succeed.
TEST_F(X11PasteboardTest, KeepsTheContentsOfAnOwnerKilledRightAfterCopying)
{
    board();
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const QByteArray text = "quick " + QByteArray::number(i);
        QSignalSpy spy(m_board.get(), &Pasteboard::changed);
        ForeignClient& owner = xclipOwner(text);
        ASSERT_TRUE(spy.wait(60000));
        owner.terminate();
        int rc = -1;
        QByteArray served;
        ASSERT_TRUE(waitUntil([&] { served = clipboardAs(QStringLiteral("UTF8_STRING"), &rc); return rc == 0; }));
        EXPECT_EQ(served, text);
        EXPECT_EQ(m_board->changeCount(), i);
    }
}

// A program that copies just after the last owner went keeps what it
// copied: the contents kept from the one that went (megabytes of text,
// looked through before they are served) never take the clipboard over it.
TEST_F(X11PasteboardTest, AnOwnerTakingTheClipboardJustAfterTheLastOneWentKeepsIt)
{
    const QString largeString = largeText(16 << 20);
    const QByteArray large = largeString.toUtf8();
    board();
    // The race is the server's to decide: a few rounds give it chances.
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        ForeignClient& gone = xclipOwner(large);
        ASSERT_TRUE(waitUntil([&] { return m_board->contents().text.value_or(QString()).size() == largeString.size(); }, 60000));
        const QByteArray newer = "newer " + QByteArray::number(round);
        gone.terminate();
        xclipOwner(newer);
        ASSERT_TRUE(waitUntil([&] { return m_board->contents().text == QString::fromUtf8(newer); }, 60000))
            << "the newer copy was never read";
        int rc = -1;
        QByteArray served;
        ASSERT_TRUE(waitUntil([&] { served = clipboardAs(QStringLiteral("UTF8_STRING"), &rc); return rc == 0; }));
        EXPECT_EQ(served, newer);
    }
}

TEST_F(X11PasteboardTest, WithoutKeepingTheClipboardEmptiesAsAChange)
{
    X11PasteboardOptions options = patientOptions();
    options.keepContents = false;
    board(options);
    EXPECT_FALSE(m_board->isKeepingContents());
    ForeignClient& owner = xclipOwner("gone soon");
    ASSERT_TRUE(waitForCount(1));
    owner.terminate();
    ASSERT_TRUE(waitForCount(2));
    EXPECT_TRUE(m_board->contents().isEmpty());
}

TEST_F(X11PasteboardTest, MarkedContentsNotReadAreNotKept)
{
    board().setReadMarkedContents(false);
    QtOwner owner({QStringLiteral("--text"), QStringLiteral("hunter2"), QStringLiteral("--set"),
                   QStringLiteral("org.nspasteboard.ConcealedType=")});
    ASSERT_TRUE(owner.ready());
    ASSERT_TRUE(waitForCount(1));
    ASSERT_TRUE(owner.exit());
    EXPECT_FALSE(owner.errors().contains("clipboard manager"));
    ASSERT_TRUE(waitForCount(2));
    EXPECT_TRUE(m_board->contents().isEmpty());
    int rc = 0;
    clipboardAs(QStringLiteral("UTF8_STRING"), &rc);
    EXPECT_NE(rc, 0);
}

TEST_F(X11PasteboardTest, AChangeTurnedAwayIsCountedWithItsOriginAloneAndNeitherReadNorKept)
{
    QtOwner first({QStringLiteral("--text"), QStringLiteral("there before the start")});
    ASSERT_TRUE(first.ready());
    QList<PasteboardOrigin> asked;
    m_board = std::make_unique<X11Pasteboard>(patientOptions());
    m_board->setReadGate([&](const PasteboardOrigin& origin) {
        asked.append(origin);
        return false;
    });
    ASSERT_TRUE(waitUntil([&] { return !asked.isEmpty(); }));
    EXPECT_EQ(asked.first().time, 0u) << "when it was made is not known";

    QtOwner owner({QStringLiteral("--text"), QStringLiteral("hunter2")});
    ASSERT_TRUE(owner.ready());
    ASSERT_TRUE(waitForCount(1));
    const PasteboardContents contents = m_board->contents();
    EXPECT_TRUE(contents.types.isEmpty());
    EXPECT_FALSE(contents.text.has_value());
    ASSERT_TRUE(contents.origin.has_value());
    EXPECT_EQ(asked.last(), *contents.origin);
    EXPECT_NE(contents.origin->time, 0u);

    // Nothing of it is held, so nothing is kept when its owner exits.
    ASSERT_TRUE(owner.exit());
    EXPECT_FALSE(owner.output().contains("served")) << owner.output().toStdString();
    EXPECT_FALSE(first.output().contains("served")) << first.output().toStdString();
    int rc = 0;
    clipboardAs(QStringLiteral("UTF8_STRING"), &rc);
    EXPECT_NE(rc, 0);
}

TEST_F(X11PasteboardTest, KeptMarkedContentsStayMarked)
{
    board().setReadMarkedContents(true);
    QtOwner qtOwner({QStringLiteral("--text"), QStringLiteral("pw"), QStringLiteral("--set"),
                     QStringLiteral("org.nspasteboard.ConcealedType=")});
    ASSERT_TRUE(qtOwner.ready());
    ASSERT_TRUE(waitForCount(1));
    ASSERT_TRUE(qtOwner.exit());
    EXPECT_EQ(clipboardAs(QStringLiteral("UTF8_STRING")), QByteArray("pw"));
    const QByteArray targets = clipboardAs(QStringLiteral("TARGETS"));
    EXPECT_TRUE(targets.contains("org.nspasteboard.ConcealedType")) << targets.constData();
}

TEST_F(X11PasteboardTest, DefersToAManagerAlreadyRunningAndTakesOverWhenItLeaves)
{
    auto first = std::make_unique<X11Pasteboard>();
    ASSERT_TRUE(first->isKeepingContents());
    board();
    EXPECT_FALSE(m_board->isKeepingContents());
    first.reset();
    EXPECT_TRUE(waitUntil([&] { return m_board->isKeepingContents(); }));
}
