// How screenshots enter a report: reduced to 1600 pixels on the longer
// side, upright, never more than five whatever order loads finish in, and a
// file that is not a picture told apart.
#include "report/core/ReportAttachments.h"
#include "report/core/ScreenshotIntake.h"
#include "report/core/ScreenshotLoader.h"
#include "report/ScreenshotThumbnail.h"

#include "OneBitPicture.h"

#include <QFile>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

TEST(ScreenshotIntake, ImagesAreReducedToTheLimitAndNeverToNothing)
{
    const QList<std::pair<QSize, QSize>> cases{
        {{4000, 3000}, {1600, 1200}},
        {{1200, 800}, {1200, 800}},
        {{3000, 1}, {1600, 1}},
        {{1, 5000}, {1, 1600}},
    };
    for (const auto& [in, out] : cases) {
        QImage image(in, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const auto reduced = ScreenshotIntake::fromImage(image);
        ASSERT_TRUE(reduced);
        EXPECT_EQ(reduced->size(), out) << in.width() << "x" << in.height();
    }
    EXPECT_FALSE(ScreenshotIntake::fromImage(QImage()));
}

TEST(ScreenshotIntake, FilesAreDecodedReducedAndTurnedUpright)
{
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.png"));
    QImage wide(3200, 1000, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    ASSERT_TRUE(wide.save(big));
    EXPECT_EQ(ScreenshotIntake::fromFile(big)->size(), QSize(1600, 500));

    // A photo stored sideways with an orientation flag comes in upright.
    const QString rotated = dir.filePath(QStringLiteral("rotated.jpg"));
    QImageWriter writer(rotated, "jpeg");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    QImage landscape(400, 100, QImage::Format_RGB32);
    landscape.fill(Qt::green);
    ASSERT_TRUE(writer.write(landscape));
    const auto upright = ScreenshotIntake::fromFile(rotated);
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->size(), QSize(100, 400));

    const QString text = dir.filePath(QStringLiteral("notes.png"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("just words");
    file.close();
    EXPECT_FALSE(ScreenshotIntake::fromFile(text));
    EXPECT_FALSE(ScreenshotIntake::fromFile(dir.filePath(QStringLiteral("missing.png"))));
}

// A large two-colour screenshot stored at one bit a pixel, reduced, shows
// its colours, not noise.
TEST(ScreenshotIntake, AOneBitScreenshotShowsWhatItHolds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mono.png"));
    const QImage picture = quorvane::test::oneBitPicture({2401, 1801});
    ASSERT_TRUE(picture.save(path));
    const auto reduced = ScreenshotIntake::fromFile(path);
    ASSERT_TRUE(reduced);
    EXPECT_EQ(reduced->size(), QSize(1600, 1200));
    EXPECT_LT(quorvane::test::shareUnlike(*reduced, picture), 0.05);
}

// The form's row of screenshots shows such a picture small as it is too:
// the intake keeps a small one at one bit a pixel, and the row scales it.
TEST(ScreenshotIntake, AOneBitScreenshotsThumbnailInTheFormShowsIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mono.png"));
    const QImage picture = quorvane::test::oneBitPicture({720, 480});
    ASSERT_TRUE(picture.save(path));
    const auto kept = ScreenshotIntake::fromFile(path);
    ASSERT_TRUE(kept);
    ScreenshotThumbnail row(QUuid::createUuid(), *kept, 1, 1);
    const QImage shown = row.grab().toImage();
    // Inside the frame, clear of its rounded edge and of the remove
    // button; the same part of the picture, ten times as large.
    const QRect frame(0, row.height() - ScreenshotThumbnail::frameHeight, ScreenshotThumbnail::frameWidth,
                      ScreenshotThumbnail::frameHeight);
    const QRect inside = frame.adjusted(6, 12, -6, -6);
    const QRect inPicture((inside.x() - frame.x()) * 10, (inside.y() - frame.y()) * 10, inside.width() * 10,
                          inside.height() * 10);
    EXPECT_LT(quorvane::test::shareUnlike(shown.copy(inside), picture.copy(inPicture)), 0.05);
}

TEST(ScreenshotLoader, SevenChosenFilesEndAsFiveAndATextFileIsTold)
{
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 7; ++i) {
        QImage image(200 + i, 100, QImage::Format_RGB32);
        image.fill(Qt::gray);
        paths << dir.filePath(QStringLiteral("shot%1.png").arg(i));
        ASSERT_TRUE(image.save(paths.last()));
    }
    ReportAttachments attachments;
    ScreenshotLoader loader(attachments);
    for (const QString& path : paths)
        loader.addFile(path);
    QTRY_COMPARE_WITH_TIMEOUT(loader.pending(), 0, 30000);
    EXPECT_EQ(attachments.count(), ReportAttachments::limit);

    // Full: nothing more starts loading.
    loader.addFile(paths.first());
    EXPECT_EQ(loader.pending(), 0);

    attachments.remove(attachments.items().first().id);
    const QString text = dir.filePath(QStringLiteral("readme.txt"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hello");
    file.close();
    QSignalSpy notImage(&loader, &ScreenshotLoader::notAnImage);
    loader.addFile(text);
    ASSERT_TRUE(notImage.wait(30000));
    EXPECT_EQ(attachments.count(), ReportAttachments::limit - 1);
}

} // namespace
