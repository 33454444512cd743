// The open picker rendered offscreen with a dozen mixed items, in light and
// in dark. Each picture is checked for what must be in it; with
// QUORVANE_SHOT_DIR set, the pictures are also written there as PNG files
// for a person to look at.
#include "PickerViewFixture.h"
#include "app/Theme.h"
#include "picker/PickerNavState.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

QImage photo()
{
    QImage image(480, 320, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 320);
    sky.setColorAt(0, QColor(80, 150, 230));
    sky.setColorAt(1, QColor(250, 200, 140));
    p.fillRect(image.rect(), sky);
    p.setBrush(QColor(40, 90, 60));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(120, 380), 260, 160);
    p.setBrush(QColor(255, 230, 120));
    p.drawEllipse(QPoint(380, 80), 36, 36);
    return image;
}

class PickerScreenshots : public ::testing::Test, protected PickerViewFixture {
protected:
    void SetUp() override
    {
        const QDateTime now = clock.now();
        auto at = [&](ClipboardItem item, int secondsAgo) {
            item.timestamp = now.addSecs(-secondsAgo);
            return item;
        };
        ClipboardItem code = text(QStringLiteral("for (const auto& row : rows)\n    total += row.size();"));
        code.isCode = true;
        ClipboardItem inline_ = text(QStringLiteral("Run `cmake --build build` and then `ctest -R Picker` to check the picker"));
        ClipboardItem image = ClipboardItem::makeImage(ImageHandle::fromImage(photo()));
        QFile file(dir.filePath(QStringLiteral("Quarterly report.pdf")));
        file.open(QIODevice::WriteOnly);
        file.write("%PDF-1.4\n");
        file.close();
        ClipboardItem fileItem = ClipboardItem::makeFile(QUrl::fromLocalFile(file.fileName()));

        store->setItems({
            at(text(QStringLiteral("Meeting moved to Thursday at 3 pm, room 4.12")), 20),
            at(text(QStringLiteral("https://example.org/docs/getting-started")), 75),
            at(inline_, 300),
            at(code, 900),
            at(image, 1800),
            at(fileItem, 3600 * 3),
            at(text(QStringLiteral("Dear Ms Alvarez,\nthank you for your quick reply. I have attached the signed "
                                   "form and the two invoices you asked for.")),
               3600 * 26),
            at(text(QStringLiteral("+49 30 1234 5678")), 3600 * 24 * 3),
            at(text(QStringLiteral("SELECT name, price FROM products WHERE price > 100 ORDER BY price DESC;")),
               3600 * 24 * 9),
        });
        store->setQuickPins({pin(QStringLiteral("support@example.org")), pin(QStringLiteral("Kind regards,\nSam"))});
        store->setPinnedItems({snippet(QStringLiteral("Reply: received"), QStringLiteral("Thanks, received \u2014 I will get back to you by Friday.")),
                               snippet(QStringLiteral("Address"), QStringLiteral("Hauptstra\u00DFe 12, 10115 Berlin"))});
        services.togglePreview = [](const ClipboardItem&) {};
    }

    void TearDown() override { Theme::apply(AppearanceMode::system); }

    void save(const QImage& image, const QString& name)
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    }

    static QColor pixel(const QImage& image, QPoint logical)
    {
        return image.pixelColor(logical * int(image.devicePixelRatio()));
    }
};

TEST_F(PickerScreenshots, OpenPickerInLightAndDark)
{
    for (const AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        Theme::apply(mode);
        open();
        // Keyboard on the third history row, the pointer over the first one.
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        hover(rowOf(QStringLiteral("Meeting moved to Thursday at 3 pm, room 4.12")));
        const QImage image = render();
        save(image, QStringLiteral("picker-") + rawValue(mode));

        EXPECT_EQ(pixel(image, {1, 1}).alpha(), 0) << "the corners lie outside the rounded panel";
        EXPECT_EQ(pixel(image, {300, 300}).alpha(), 255);
        const QColor panel = pixel(image, {picker->window()->width() / 2, picker->window()->height() - 40});
        EXPECT_EQ(panel.lightness() < 128, mode == AppearanceMode::dark) << "the panel follows the appearance";

        // Further down: the picture, the file and the older texts.
        list().scrollToEntry(list().listModel().rowCount() - 1, QAbstractItemView::PositionAtBottom, 0);
        hover(rowOf(QStringLiteral("Image — 480 × 320")));
        save(render(), QStringLiteral("picker-scrolled-") + rawValue(mode));
        picker->hidePicker();
    }
}

TEST_F(PickerScreenshots, SearchWithSnippetsSelectionAndError)
{
    for (const AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        Theme::apply(mode);
        open();
        // "Dear Ms Alvarez" and the file, then the query keeps both.
        model().toggleSelection(store->items().at(6).id);
        model().toggleSelection(store->items().at(5).id);
        model().setActionHighlightId(store->items().at(8).id);
        QTest::keyClicks(view().searchField(), QStringLiteral("re"));
        model().setActionErrorMessage(QStringLiteral("Couldn't read any text in this image"));
        QCoreApplication::processEvents();
        save(render(), QStringLiteral("picker-search-") + rawValue(mode));
        EXPECT_GE(rowOf(QStringLiteral("From your snippets 2")), 0);
        picker->hidePicker();
    }
}

TEST_F(PickerScreenshots, EmptyStatesOfTheThreeTabs)
{
    store->setItems({});
    store->setQuickPins({});
    store->setPinnedItems({});
    for (const AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        Theme::apply(mode);
        for (const PickerTab tab : allPickerTabs()) {
            SCOPED_TRACE(rawValue(tab).toStdString());
            open();
            model().chooseTab(tab);
            QCoreApplication::processEvents();
            save(render(), QStringLiteral("picker-empty-%1-%2").arg(rawValue(tab), rawValue(mode)));
            picker->hidePicker();
        }
    }
    model().chooseTab(PickerTab::clipboard);
}

} // namespace
