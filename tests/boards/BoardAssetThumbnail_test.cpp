// The thumbnails of board files: pictures decoded at the small size, PDF
// first pages, the cache by board and file name, files that give none.
#include "BoardFixture.h"
#include "boards/BoardAssetThumbnail.h"
#include "OneBitPicture.h"

#include <QPainter>
#include <QPdfWriter>
#include <QTest>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Asks a real BoardAssetThumbnail for thumbnails of files that the tests write themselves, then
// checks the images, the cache and the log. A request goes through `ask`, whose completion fills
// an `Answer`. A cached picture or an absent file answers inside the call, while decoding answers
// later from the event loop, so those tests wait on `called`. The render test alone skips this
// path and calls the static function directly. Each test has its own thumbnailer and board id, so
// cache counts start from nothing.
class Thumbnails : public BoardFixture {
protected:
    struct Answer {
        bool called = false;
        QImage image;
    };

    // Asks for a thumbnail; `answer` fills in when the completion runs.
    void ask(const QString& path, const QUuid& board, const QString& name, Answer& answer, qreal scale = 1.0)
    {
        // The completion writes through a reference, so the Answer must still exist when it runs.
        // The null context means that no object's lifetime can cancel the call.
        thumbnails.generateThumbnail(path, board, name, scale, nullptr, [&answer](const QImage& image) {
            answer.called = true;
            answer.image = image;
        });
    }

    // PNG loses nothing, so a one-colour picture can later be compared by exact colour.
    static QByteArray picture(const QSize& size, QColor color)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    static QByteArray redPagePdf()
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        painter.fillRect(painter.viewport(), Qt::red);
        // Ending the painter finishes the PDF in the buffer, which must happen before the bytes
        // are handed back.
        painter.end();
        return bytes;
    }

    BoardAssetThumbnail thumbnails;
    const QUuid board = QUuid::createUuid();
};

TEST_F(Thumbnails, APictureIsDecodedSmallOffTheGuiThreadAndThenAnsweredFromTheCache)
{
    const QString path = writeFile(QStringLiteral("wide.png"), picture(QSize(800, 400), Qt::blue));
    Answer first;
    ask(path, board, QStringLiteral("wide.png"), first);
    EXPECT_FALSE(first.called); // decoding takes its time elsewhere
    QTRY_VERIFY_WITH_TIMEOUT(first.called, 30000);
    // The longer side becomes 72 and the shape is kept: 400 * 72 / 800 = 36.
    EXPECT_EQ(first.image.size(), QSize(72, 36));
    EXPECT_EQ(first.image.pixelColor(36, 18).rgb(), QColor(Qt::blue).rgb());

    // Asked again, the answer comes before the call returns.
    QFile::remove(path);
    // The file is gone by now, so a picture of the right size can only have come from memory.
    Answer second;
    ask(path, board, QStringLiteral("wide.png"), second);
    EXPECT_TRUE(second.called);
    EXPECT_EQ(second.image.size(), QSize(72, 36));
    EXPECT_TRUE(thumbnails.cached(BoardAssetThumbnail::key(board, QStringLiteral("wide.png"))).has_value());
}

TEST_F(Thumbnails, TheScreensScaleAsksForMorePixels)
{
    const QString path = writeFile(QStringLiteral("square.png"), picture(QSize(500, 500), Qt::green));
    Answer answer;
    ask(path, board, QStringLiteral("square.png"), answer, 2.0);
    QTRY_VERIFY_WITH_TIMEOUT(answer.called, 30000);
    // The side of 72 is multiplied by the scale: 72 * 2.0 = 144.
    EXPECT_EQ(answer.image.size(), QSize(144, 144));
}

// A two-colour PNG stored at one bit a pixel shows its colours, not noise.
TEST_F(Thumbnails, AOneBitPictureShowsWhatItHolds)
{
    const QImage picture = oneBitPicture({401, 299});
    const QString path = writeFile(QStringLiteral("mono.png"), pngBytesOf(picture));
    // Rendering is called directly with a side in pixels, so the result is there on return and the
    // cache plays no part.
    const QImage thumb = BoardAssetThumbnail::render(path, 72);
    // 299 * 72 / 401 is about 53.7, which rounds to 54.
    EXPECT_EQ(thumb.size(), QSize(72, 54));
    EXPECT_LT(shareUnlike(thumb, picture), 0.05);
}

TEST_F(Thumbnails, APdfShowsItsFirstPageOnWhite)
{
    const QString path = writeFile(QStringLiteral("report.pdf"), redPagePdf());
    Answer answer;
    ask(path, board, QStringLiteral("report.pdf"), answer);
    QTRY_VERIFY_WITH_TIMEOUT(answer.called, 30000);
    ASSERT_FALSE(answer.image.isNull());
    // An A4 page is 210 by 297 mm, so a height of 72 gives a width of about 51. Only the longer
    // side is pinned down, which leaves the rounding of the other one open.
    EXPECT_EQ(std::max(answer.image.width(), answer.image.height()), 72);
    EXPECT_LT(answer.image.width(), answer.image.height()); // an upright A4 page
    const QColor middle = answer.image.pixelColor(answer.image.width() / 2, answer.image.height() / 2);
    // Limits are used instead of exact values because the page is rasterised and scaled. A page
    // left white would fail on green, which would be 255.
    EXPECT_GT(middle.red(), 200);
    EXPECT_LT(middle.green(), 60);
}

TEST_F(Thumbnails, AMissingFileAnswersNothingAtOnceAndLogsNothing)
{
    Answer answer;
    ask(dir.path() + QStringLiteral("/gone.png"), board, QStringLiteral("gone.png"), answer);
    // No event loop has run since the request, so the completion must have run within the call.
    EXPECT_TRUE(answer.called);
    EXPECT_TRUE(answer.image.isNull());
    // Flushing first matters here: a line still waiting to be written would let the check for its
    // absence pass wrongly.
    DiagnosticLogger::shared().flush();
    EXPECT_FALSE(log().contains(QStringLiteral("BOARD_THUMB_FAILED")));
}

TEST_F(Thumbnails, AnUnreadableFileIsLoggedAndAskedForAgainNextTime)
{
    // HEIC, as no reader here decodes it, and bytes that are no picture.
    for (const QString& name : {QStringLiteral("photo.heic"), QStringLiteral("broken.png")}) {
        // The length is given because the bytes begin with zeros, where a constructor without it
        // would stop. The literal is split so that the `f` is not read as part of the hex escape.
        const QString path = writeFile(name, QByteArray("\x00\x00\x00\x18" "ftypheic not really", 24));
        Answer answer;
        ask(path, board, name, answer);
        QTRY_VERIFY_WITH_TIMEOUT(answer.called, 30000);
        EXPECT_TRUE(answer.image.isNull());
        EXPECT_FALSE(thumbnails.cached(BoardAssetThumbnail::key(board, name)).has_value());
        DiagnosticLogger::shared().flush();
        EXPECT_TRUE(log().contains(QStringLiteral("BOARD_THUMB_FAILED | error=Unsupported image format filename=") + name))
            << log().toStdString();

        Answer again;
        ask(path, board, name, again);
        EXPECT_FALSE(again.called); // not cached: decoded once more
        // Waiting here also keeps `again` alive until the completion that refers to it has run.
        QTRY_VERIFY_WITH_TIMEOUT(again.called, 30000);
    }
}

TEST_F(Thumbnails, OneFileNameOnTwoBoardsIsTwoEntries)
{
    const QUuid other = QUuid::createUuid();
    // Separate folders let two files share a name. The cache sees only the board and the name
    // passed to `ask`, not the path.
    const QString red = writeFile(QStringLiteral("a/same.png"), picture(QSize(10, 10), Qt::red));
    const QString blue = writeFile(QStringLiteral("b/same.png"), picture(QSize(10, 10), Qt::blue));
    Answer first, second;
    ask(red, board, QStringLiteral("same.png"), first);
    ask(blue, other, QStringLiteral("same.png"), second);
    // The two decodes may finish in either order, so the wait is for both.
    QTRY_VERIFY_WITH_TIMEOUT(first.called && second.called, 30000);
    EXPECT_EQ(first.image.pixelColor(5, 5).rgb(), QColor(Qt::red).rgb());
    EXPECT_EQ(second.image.pixelColor(5, 5).rgb(), QColor(Qt::blue).rgb());
    EXPECT_EQ(thumbnails.cachedCount(), 2);
    EXPECT_NE(BoardAssetThumbnail::key(board, QStringLiteral("same.png")),
              BoardAssetThumbnail::key(other, QStringLiteral("same.png")));
    // The key is the board id in upper case without braces, a slash, then the file name.
    EXPECT_EQ(BoardAssetThumbnail::key(board, QStringLiteral("x")),
              board.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("/x"));
}

TEST_F(Thumbnails, RequestsWhileDecodingShareTheWorkAndGoneAskersHearNothing)
{
    const QString path = writeFile(QStringLiteral("shared.png"), picture(QSize(300, 300), Qt::yellow));
    Answer first, second;
    ask(path, board, QStringLiteral("shared.png"), first);
    ask(path, board, QStringLiteral("shared.png"), second);
    int goneCalls = 0;
    {
        // The context is destroyed before the event loop runs again, so its completion is still
        // outstanding at that point and must be dropped.
        QObject gone;
        thumbnails.generateThumbnail(path, board, QStringLiteral("shared.png"), 1.0, &gone,
                                     [&goneCalls](const QImage&) { ++goneCalls; });
    }
    QTRY_VERIFY_WITH_TIMEOUT(first.called && second.called, 30000);
    EXPECT_EQ(first.image.size(), second.image.size());
    // Everyone waiting on the shared work is answered in the same turn.
    EXPECT_EQ(goneCalls, 0);
}

TEST_F(Thumbnails, TheCacheKeepsAtMostTwoHundred)
{
    const QByteArray bytes = picture(QSize(4, 4), Qt::gray);
    // The names differ, so identical bytes still make 205 separate entries, more than the cache
    // holds. Waiting in each round stores them one by one and keeps that round's Answer alive.
    for (int i = 0; i < 205; ++i) {
        const QString name = QStringLiteral("p%1.png").arg(i);
        Answer answer;
        ask(writeFile(name, bytes), board, name, answer);
        QTRY_VERIFY_WITH_TIMEOUT(answer.called, 30000);
    }
    EXPECT_EQ(thumbnails.cachedCount(), BoardAssetThumbnail::cacheLimit);
}

} // namespace
