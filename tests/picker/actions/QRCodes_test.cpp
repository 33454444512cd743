/*
 * Checks QR codes in both directions: text is drawn as a code with the real encoder and read back
 * with the real barcode reader. The first tests use the maker alone, for its trimming, its scale
 * and its limit of length. The later ones go through the item actions, where a made code becomes a
 * picture item in the store and on the pasteboard, and a failure becomes one error message.
 */
#include "../PickerFixture.h"
#include "picker/actions/ActionResults.h"
#include "picker/actions/BarcodeHelper.h"
#include "picker/actions/ItemActions.h"
#include "picker/actions/QRCodeMaker.h"
#include "platform/qrencode/QrencodeEncoder.h"
#include "platform/zxing/ZxingBarcodeReader.h"
#include "ui/AppNotifications.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Whether every pixel of the band `depth` pixels deep along the edge is white.
bool whiteBorder(const QImage& image, int depth)
{
    // Visits the whole picture and skips the inside; a depth of half the shorter side or more
    // would test every pixel.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool edge = x < depth || y < depth || x >= image.width() - depth || y >= image.height() - depth;
            if (edge && image.pixelColor(x, y) != Qt::white)
                return false;
        }
    return true;
}

} // namespace

TEST(QRCodeMaker, WhatItDrawsReadsBackTrimmed)
{
    QrencodeEncoder encoder;
    QRCodeMaker maker(encoder);
    ZxingBarcodeReader reader;
    struct Case {
        const char* name;
        QString text;
        QString readBack;
    };
    // Each row says what must come back, which differs from the input only in the blanks around
    // the link.
    const QList<Case> cases = {
        {"plain words", QStringLiteral("hello Quorvane"), QStringLiteral("hello Quorvane")},
        {"link in blanks", QStringLiteral("  \n https://example.org/a?b=c&d=e \t\n"),
         QStringLiteral("https://example.org/a?b=c&d=e")},
        {"beyond ASCII", QStringLiteral("caf\u00e9 \u2615"), QStringLiteral("caf\u00e9 \u2615")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage code = maker.make(c.text);
        ASSERT_FALSE(code.isNull());
        // The encoder draws one pixel a module with the quiet zone included, so its picture of the
        // trimmed text gives the expected size: one 29 pixels wide must come out 290 wide.
        // Encoding the untrimmed text here could give a larger symbol.
        const QImage modules = encoder.encode(c.readBack.toUtf8());
        EXPECT_EQ(code.size(), modules.size() * QRCodeMaker::moduleSide) << "ten pixels a module";
        EXPECT_TRUE(whiteBorder(code, QrencodeEncoder::quietZone * QRCodeMaker::moduleSide))
            << "the quiet zone is part of the picture";
        // Comparing whole lists also proves that exactly one code was found.
        EXPECT_EQ(reader.decode(code), QStringList{c.readBack});
    }
}

TEST(QRCodeMaker, NothingToEncodeOrTooMuchGivesNoPicture)
{
    QrencodeEncoder encoder;
    QRCodeMaker maker(encoder);
    EXPECT_TRUE(maker.make(QString()).isNull());
    // Trimming comes before encoding, so blanks alone count as nothing to encode.
    EXPECT_TRUE(maker.make(QStringLiteral(" \n\t ")).isNull());
    // Level M holds at most 2331 bytes.
    EXPECT_FALSE(maker.make(QString(2331, QLatin1Char('x'))).isNull());
    // An x is one byte in UTF-8, so this is a single byte over the limit.
    EXPECT_TRUE(maker.make(QString(2332, QLatin1Char('x'))).isNull());
}

namespace {

// The services hold bare pointers to the store and to members. The constructor's body runs after
// all of them exist, and the actions, declared after the members they use, are destroyed before
// them.
class QRCodeActionsTest : public ::testing::Test, public PickerStoreFixture {
protected:
    QRCodeActionsTest()
    {
        ItemActions::Services services;
        services.store = store.get();
        services.results = &results;
        services.barcodes = &barcodes;
        services.qrCodes = &maker;
        actions = std::make_unique<ItemActions>(services);
    }

    QrencodeEncoder encoder;
    QRCodeMaker maker{encoder};
    ZxingBarcodeReader reader;
    BarcodeHelper barcodes{reader};
    ActionResults results{*store};
    std::unique_ptr<ItemActions> actions;
    QSignalSpy errors{&AppNotifications::shared(), &AppNotifications::actionError};
};

} // namespace

TEST_F(QRCodeActionsTest, AMadeCodeIsANewPictureItemThatCopyQRContentReadsBack)
{
    const ClipboardItem link = text(QStringLiteral("  https://quorvane.app/hello  "));
    store->setItems({link});
    actions->generateQRCode(link);
    // Drawing is finished when the call returns, so this needs no wait; reading a code back,
    // further down, does.
    ASSERT_EQ(store->items().size(), 2);
    // A new item goes to the front. This is a copy, so it stays valid when the next action changes
    // the store.
    const ClipboardItem code = store->items().first();
    EXPECT_TRUE(code.isImage);
    EXPECT_EQ(code.sourceApp, QStringLiteral("Quorvane"));
    ASSERT_TRUE(pasteboard.lastWritten());
    EXPECT_TRUE(pasteboard.lastWritten()->has(QStringLiteral("image/png")));
    EXPECT_EQ(store->items()[1].content, link.content) << "the source stays as it was";

    actions->copyQRContent(code);
    QTRY_COMPARE_WITH_TIMEOUT(store->items().size(), 3, 30000);
    // The blanks around the source were trimmed before drawing, so the text read back is shorter
    // than the source's.
    EXPECT_EQ(store->items().first().content, QStringLiteral("https://quorvane.app/hello"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(QRCodeActionsTest, ATextTooLongForACodeIsReportedAndAddsNothing)
{
    // 20 characters of address and 3000 letters make 3020 bytes, well above the 2331 a code can
    // hold.
    const ClipboardItem tooLong = text(QStringLiteral("https://example.org/") + QString(3000, QLatin1Char('a')));
    store->setItems({tooLong});
    actions->generateQRCode(tooLong);
    EXPECT_EQ(store->items().size(), 1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().first().toString(), QStringLiteral("Couldn't generate QR code"));
    EXPECT_FALSE(pasteboard.lastWritten());
}
