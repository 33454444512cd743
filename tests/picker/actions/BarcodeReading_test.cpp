/*
 * Checks the reading of barcodes with QR codes that are drawn on the spot by ZXing's own writer.
 * The first test calls the reader directly with single, turned, paired and missing codes. The
 * second goes through BarcodeHelper, which takes an image source and answers later through a
 * callback on the main thread.
 */
#include "picker/actions/BarcodeHelper.h"
#include "platform/zxing/ZxingBarcodeReader.h"
#include "store/ClipboardItem.h"

#include <QPainter>
#include <QTest>
#include <QTransform>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

QImage qrCode(const std::string& text, int side = 240)
{
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    writer.setMargin(4);
    const ZXing::Matrix<uint8_t> matrix = ZXing::ToMatrix<uint8_t>(writer.encode(text, side, side));
    QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    // The matrix holds 0 for dark and 255 for light, which are already the grey values. Rows are
    // reached through scanLine because QImage may pad them.
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            image.scanLine(y)[x] = matrix.get(x, y);
    return image;
}

// A white page holding the pictures side by side.
QImage page(const QList<QImage>& codes)
{
    // Each code gets a slot 300 wide. Two codes make a page 660 wide with the codes at x = 30 and
    // 330, so codes of 240 have 60 white pixels between them.
    QImage out(300 * codes.size() + 60, 340, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    for (int i = 0; i < codes.size(); ++i)
        painter.drawImage(30 + 300 * i, 50, codes[i]);
    return out;
}

} // namespace

TEST(ZxingBarcodeReader, ReadsEveryCodeTurnedOrNot)
{
    ZxingBarcodeReader reader;
    EXPECT_EQ(reader.decode(page({qrCode("https://example.org/q?1")})), QStringList{"https://example.org/q?1"});
    EXPECT_EQ(reader.decode(page({qrCode("caf\xc3\xa9")})), QStringList{QStringLiteral("caf\u00e9")});

    const QImage turned = page({qrCode("sideways")}).transformed(QTransform().rotate(90));
    EXPECT_EQ(reader.decode(turned), QStringList{"sideways"});

    QStringList two = reader.decode(page({qrCode("first"), qrCode("second")}));
    // The test does not depend on which code is found first.
    two.sort();
    EXPECT_EQ(two, (QStringList{"first", "second"}));

    QImage blank(400, 300, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(reader.decode(blank).isEmpty());
    EXPECT_TRUE(reader.decode(QImage()).isEmpty());
}

TEST(BarcodeHelper, PayloadsComeBackJoinedOnTheMainThread)
{
    ZxingBarcodeReader reader;
    BarcodeHelper helper(reader);
    struct Case {
        const char* name;
        QImage image;
        std::optional<QString> expected;
    };
    QImage blank(200, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const QList<Case> cases = {
        {"one code", page({qrCode("hello")}), QStringLiteral("hello")},
        {"no code", blank, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = ItemImageSource::of(ClipboardItem::makeImage(ImageHandle::fromImage(c.image)));
        ASSERT_TRUE(source);
        // "No code" also gives nullopt, so a separate flag is needed to show that the callback
        // ran.
        bool called = false;
        std::optional<QString> got;
        helper.performDecode(*source, [&](const std::optional<QString>& payload) {
            EXPECT_EQ(QThread::currentThread(), qApp->thread());
            called = true;
            got = payload;
        });
        // The callback refers to locals of this loop pass, so the pass must not end before it has
        // run.
        QTRY_VERIFY_WITH_TIMEOUT(called, 30000);
        EXPECT_EQ(got, c.expected);
    }
}
