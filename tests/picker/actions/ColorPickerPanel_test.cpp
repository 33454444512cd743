/*
 * Drives the colour picker panel with real mouse events on a picture of two colours. A click on
 * the picture stores the colour's hex text and puts it on the clipboard at once; the confirmation
 * and the closing of the panel follow later through the event loop. Other tests cover the layout
 * under the picture, clicks outside it, and items that have no picture.
 */
#include "../PickerFixture.h"
#include "picker/actions/ActionResults.h"
#include "picker/actions/ColorPickerImageView.h"
#include "picker/actions/ColorPickerPanel.h"
#include "ui/AppNotifications.h"
#include "ui/KeyboardOwner.h"

#include <QApplication>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

class ColorPickerPanelTest : public ::testing::Test, public PickerStoreFixture {
protected:
    ColorPickerPanelTest()
    {
        panel.setTimings({50, 10});
    }

    static ClipboardItem twoColours()
    {
        // The left half is #1A2B3C and the right half #FFAA00. A point a quarter of the width from
        // the centre is therefore in the middle of one half, far from the border between them.
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(QColor(0xFF, 0xAA, 0x00));
        // The painter is a temporary that ends with this statement, so the drawing is finished
        // before the image is used.
        QPainter(&image).fillRect(0, 0, 100, 100, QColor(0x1A, 0x2B, 0x3C));
        return ClipboardItem::makeImage(ImageHandle::fromImage(image));
    }

    ColorPickerImageView* view() const { return panel.panel()->findChild<ColorPickerImageView*>(); }

    ActionResults results{*store};
    int previewsClosed = 0;
    KeyboardOwner keyboard{&front};
    // The panel refers to the results and the keyboard owner, and its callback changes the
    // counter, so all three are declared before it.
    ColorPickerPanel panel{results, {[this] { ++previewsClosed; }, {}, &keyboard}};
    QSignalSpy confirmed{&AppNotifications::shared(), &AppNotifications::actionConfirmed};
    QSignalSpy errors{&AppNotifications::shared(), &AppNotifications::actionError};
};

} // namespace

TEST_F(ColorPickerPanelTest, AClickCopiesTheColourUnderThePointerThenThePanelCloses)
{
    panel.show(twoColours());
    ASSERT_TRUE(panel.isPanelVisible());
    EXPECT_EQ(previewsClosed, 1) << "the preview makes room";
    ColorPickerImageView* v = view();
    ASSERT_TRUE(v);
    const QRectF rect = v->imageRect();
    QTest::mouseClick(v, Qt::LeftButton, {}, (rect.center() + QPointF(rect.width() / 4, 0)).toPoint());

    ASSERT_EQ(store->items().size(), 1);
    EXPECT_EQ(store->items().first().content, QStringLiteral("#FFAA00"));
    EXPECT_EQ(store->lastChangeCount(), pasteboard.changeCount());
    EXPECT_EQ(v->hexLabel()->text(), QStringLiteral("\u2713 #FFAA00 copied!"));
    EXPECT_TRUE(log().contains(QStringLiteral("COLOR_PICKED")));
    EXPECT_EQ(confirmed.size(), 0) << "the highlight comes a moment later";

    QTRY_COMPARE_WITH_TIMEOUT(confirmed.size(), 1, 30000);
    EXPECT_EQ(confirmed.first().first().toUuid(), store->items().first().id);
    // The panel pointer becomes null once the panel has closed.
    QTRY_VERIFY_WITH_TIMEOUT(!panel.panel(), 30000);
}

TEST_F(ColorPickerPanelTest, TheSwatchSitsBesideTheLineUnderThePictureWhateverItSays)
{
    panel.show(twoColours());
    ColorPickerImageView* v = view();
    ASSERT_TRUE(v);
    // The geometry is read only after the window is on screen, when the layout has been applied.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.panel()));
    const auto check = [&](const char* when) {
        const QRect swatch = v->colorSwatch()->geometry();
        const QRect line = v->hexLabel()->geometry();
        EXPECT_FALSE(swatch.intersects(line)) << when;
        EXPECT_TRUE(v->rect().contains(swatch) && v->rect().contains(line)) << when;
        EXPECT_LE(std::max(swatch.bottom(), line.bottom()), v->height()) << when;
        // The picture's rectangle can have fractions while widgets sit on whole pixels, so one
        // pixel of overlap is allowed.
        EXPECT_GE(std::min(swatch.top(), line.top()), v->imageRect().bottom() - 1) << when;
    };
    EXPECT_EQ(v->hexLabel()->text(), ColorPickerImageView::promptText());
    EXPECT_FALSE(QFontInfo(v->hexLabel()->font()).fixedPitch()) << "the prompt is a sentence";
    check("prompt");
    const QRectF rect = v->imageRect();
    QMouseEvent move(QEvent::MouseMove, rect.center() - QPointF(rect.width() / 4, 0), QPointF(), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers the move before it returns, so the label can be read at once. The point
    // is in the left half.
    QApplication::sendEvent(v, &move);
    EXPECT_EQ(v->hexLabel()->text(), QStringLiteral("#1A2B3C"));
    // The text has changed from a long sentence to a short value, and the layout must hold for
    // both.
    check("value");
}

TEST_F(ColorPickerPanelTest, ClicksBesideThePictureDoNothing)
{
    panel.show(twoColours());
    ColorPickerImageView* v = view();
    ASSERT_TRUE(v);
    const QRectF rect = v->imageRect();
    // The first click lands 10 pixels above the picture, the second 5 pixels above the lower edge
    // of the view.
    QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(int(rect.center().x()), int(rect.top()) - 10));
    QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(int(rect.center().x()), v->height() - 5));
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_TRUE(panel.isPanelVisible());
}

TEST_F(ColorPickerPanelTest, ItemsWithoutAPictureOpenNothing)
{
    panel.show(ClipboardItem::makeText(QStringLiteral("no picture")));
    EXPECT_FALSE(panel.panel());
    EXPECT_EQ(errors.size(), 0) << "nothing is reported";
    // The item is refused before the preview is asked to close, so a useless request leaves the
    // preview open.
    EXPECT_EQ(previewsClosed, 0);
}
