// The open picker rendered offscreen with a dozen mixed items, in light and
// in dark. Each picture is checked for what must be in it; with
// QUORVANE_SHOT_DIR set, the pictures are also written there as PNG files
// for a person to look at.
#include "ItemKindSamples.h"
#include "PickerViewFixture.h"
#include "picker/ClearToastView.h"
#include "picker/PickerBanners.h"
#include "picker/PickerHeader.h"
#include "picker/PickerSelectionBar.h"
#include "picker/SelectionBarButton.h"
#include "picker/SymbolMenuButton.h"
#include <QMenu>
#include <QPainter>
#include "ui/Theme.h"
#include "picker/state/PickerNavState.h"
#include "picker/rows/ClipboardItemRowView.h"
#include "store/RichPreviewBuilder.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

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
        ClipboardItem image = ClipboardItem::makeImage(ImageHandle::fromImage(landscapePhoto()));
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

    void TearDown() override { Theme::apply(Appearance::system); }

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
    for (const Appearance mode : {Appearance::light, Appearance::dark}) {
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
        EXPECT_EQ(panel.lightness() < 128, mode == Appearance::dark) << "the panel follows the appearance";

        // Further down: the picture, the file and the older texts.
        list().scrollToEntry(list().listModel().rowCount() - 1, QAbstractItemView::PositionAtBottom, 0);
        hover(rowOf(QStringLiteral("Image — 480 × 320")));
        save(render(), QStringLiteral("picker-scrolled-") + rawValue(mode));
        picker->hidePicker();
    }
}

// Where a compositor blends windows the panel floats on its shadow; here
// laid over a plain desktop to look at.
TEST_F(PickerScreenshots, OnItsShadowWhereACompositorBlendsWindows)
{
    compositor.setCompositing(true);
    for (const Appearance mode : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        Theme::apply(mode);
        open();
        ASSERT_TRUE(waitUntil([&] { return picker->window()->windowOpacity() >= 1.0; }, 30000));
        const QImage window = render();
        QImage desktop(window.size(), QImage::Format_ARGB32_Premultiplied);
        desktop.setDevicePixelRatio(window.devicePixelRatio());
        desktop.fill(QColor(170, 180, 190));
        QPainter(&desktop).drawImage(0, 0, window);
        save(desktop, QStringLiteral("picker-shadow-") + rawValue(mode));

        const QPoint below(picker->window()->width() / 2, view().geometry().bottom() + 6);
        EXPECT_LT(pixel(desktop, below).lightness(), QColor(170, 180, 190).lightness()) << "a shade under the panel";
        picker->hidePicker();
    }
}

// One history item of every kind the row knows, each drawn by the full
// history row: its marker, stripe, content column and metadata.
TEST_F(PickerScreenshots, OneItemOfEachKind)
{
    store->setItems(oneItemOfEachKind(clock.now(), QDir(dir.path())));
    store->setQuickPins({});
    store->setPinnedItems({});

    for (const Appearance mode : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        Theme::apply(mode);
        open();
        hover(rowOf(QStringLiteral("https://example.org/docs/getting-started")));
        const QImage top = render();
        // The rest of the list, scrolled to its end, beside the top.
        const int last = list().listModel().rowCount() - 1;
        list().scrollToEntry(last, QAbstractItemView::PositionAtBottom, 0);
        hover(rowOf(QStringLiteral("ghp_9f8e7d6c5b4a3f2e1d0c")));
        const QImage bottom = render();
        QImage both(top.width() * 2, top.height(), QImage::Format_ARGB32_Premultiplied);
        both.setDevicePixelRatio(top.devicePixelRatio());
        both.fill(Qt::transparent);
        {
            QPainter painter(&both);
            painter.drawImage(0, 0, top);
            painter.drawImage(picker->window()->width(), 0, bottom);
        }
        save(both, QStringLiteral("picker-kinds-") + rawValue(mode));

        EXPECT_EQ(list().listModel().entry(0)->row->item()->content,
                  QStringLiteral("Meeting moved to Thursday at 3 pm, room 4.12"));
        // Rows are as high as their content: the picture row is higher
        // than a one-line text row, and so is the two-line code row.
        const int text = list().entryRect(0).height();
        EXPECT_GT(list().entryRect(rowOf(QStringLiteral("Image \u2014 480 \u00D7 320"))).height(), text);
        EXPECT_GT(list().entryRect(1).height(), text);
        picker->hidePicker();
    }
}

TEST_F(PickerScreenshots, SearchWithSnippetsSelectionAndError)
{
    for (const Appearance mode : {Appearance::light, Appearance::dark}) {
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

TEST_F(PickerScreenshots, LabelEditorOverThePicker)
{
    for (const Appearance mode : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        Theme::apply(mode);
        open();
        const QImage before = render();
        model().openLabelEditor(store->items().first().id, QString());
        QCoreApplication::processEvents();
        const QImage image = render();
        save(image, QStringLiteral("picker-label-editor-") + rawValue(mode));
        // The backdrop darkens the picker around the card.
        const QPoint corner(40, picker->window()->height() - 20);
        EXPECT_LT(pixel(image, corner).lightness(), pixel(before, corner).lightness());
        picker->hidePicker();
    }
}

TEST_F(PickerScreenshots, EmptyStatesOfTheThreeTabs)
{
    store->setItems({});
    store->setQuickPins({});
    store->setPinnedItems({});
    for (const Appearance mode : {Appearance::light, Appearance::dark}) {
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

namespace {

// The height the history row widget itself asks for at the width the list
// gives a row, measured as the list measures it (bar shown).
int rowWidgetHeight(const ClipboardItem& item, int width, const Clock& clock)
{
    ClipboardItemRowState state;
    state.isKeyboardHighlighted = true;
    ClipboardItemRowView row(item, state, {});
    row.setClock(&clock);
    row.setAttribute(Qt::WA_DontShowOnScreen);
    row.setBarFadeEnabled(false);
    row.show();
    row.resize(width, row.height());
    return row.heightForWidth(width);
}

} // namespace

// Rows start with estimated heights and are measured as they come into
// view: the list's scroll range and row places must follow the measured
// heights, and those must be what the row widget needs at the list's width.
TEST_F(PickerScreenshots, RowsTakeTheHeightOfTheRowWidget)
{
    const QDateTime now = clock.now();
    QList<ClipboardItem> items;
    ClipboardItem code = text(QStringLiteral("def total(rows):\n    return sum(len(r) for r in rows)"));
    code.isCode = true;
    code.setDetectedLanguage(QStringLiteral("python"));
    code.timestamp = now.addSecs(-30);
    for (int i = 0; i < 40; ++i) {
        ClipboardItem item = i % 7 == 3 ? code : text(QStringLiteral("Note %1").arg(i));
        if (i % 7 == 3)
            item.id = QUuid::createUuid();
        item.timestamp = now.addSecs(-60 * (i + 1));
        items.append(item);
    }
    // The last row is a code block: its bottom edge is the one a short
    // scroll range cuts off.
    ClipboardItem lastCode = code;
    lastCode.id = QUuid::createUuid();
    lastCode.timestamp = now.addSecs(-3600 * 24);
    items.append(lastCode);
    store->setItems(items);
    store->setQuickPins({});
    store->setPinnedItems({});
    open();

    const int width = list().viewport()->width() - 2 * PickerRowDelegate::listInset;
    const int last = list().listModel().rowCount() - 1;
    ASSERT_EQ(list().listModel().entry(last)->row->item()->id, lastCode.id);
    const int codeHeight = rowWidgetHeight(lastCode, width, clock);
    const int textHeight = rowWidgetHeight(text(QStringLiteral("Note 0")), width, clock);
    ASSERT_GT(codeHeight, textHeight);

    const int firstCode = rowOf(PickerListModel::entryText(*list().listModel().entry(3)));
    ASSERT_TRUE(list().listModel().entry(firstCode)->row->item()->isCode);
    EXPECT_EQ(list().entryRect(firstCode).height(), codeHeight + PickerRowDelegate::rowGap);
    EXPECT_EQ(list().entryRect(0).height(), textHeight + PickerRowDelegate::rowGap);

    // By the scroll bar, as a wheel or drag would: the range itself must
    // reach the last row's real bottom.
    list().verticalScrollBar()->setValue(list().verticalScrollBar()->maximum());
    render();
    QCoreApplication::processEvents();
    const QRect lastRect = list().entryRect(last);
    EXPECT_EQ(lastRect.height(), codeHeight + PickerRowDelegate::rowGap);
    EXPECT_LE(lastRect.bottom(), list().viewport()->height() - 1);
    EXPECT_GE(lastRect.bottom(), list().viewport()->height() - 1 - PickerRowDelegate::rowGap)
        << "the end of the list lies under the last row";

    // And by the keyboard's way of scrolling to a row.
    list().verticalScrollBar()->setValue(0);
    list().scrollToEntry(last, QAbstractItemView::PositionAtBottom, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(list().entryRect(last).height(), codeHeight + PickerRowDelegate::rowGap);
    EXPECT_LE(list().entryRect(last).bottom(), list().viewport()->height() - 1);
}

namespace {

// The picker with a menu of its header open below its button: the menu is
// a window of its own, drawn onto the picker's picture where it opened.
QImage withMenu(QImage picker, QWidget* window, SymbolMenuButton* button)
{
    QMenu* menu = button->popupMenu();
    Q_EMIT menu->aboutToShow();
    menu->ensurePolished();
    menu->adjustSize();
    const QImage drawn = menu->grab().toImage();
    const QPoint at = button->mapTo(window, QPoint(0, button->height() + 2));
    QPainter painter(&picker);
    painter.drawImage(QRectF(QPointF(at), QSizeF(drawn.size()) / drawn.devicePixelRatio()), drawn);
    return picker;
}

} // namespace

TEST_F(PickerScreenshots, HeaderMenusBannersBarEditorsAndClearNotice)
{
    for (const Appearance mode : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        Theme::apply(mode);
        const QString suffix = QStringLiteral("-") + rawValue(mode);
        open();
        PickerHeader* header = view().header();
        QWidget* window = picker->window();

        save(withMenu(render(), window, header->clearButton()), QStringLiteral("picker-clear-menu") + suffix);
        save(withMenu(render(), window, header->pauseButton()), QStringLiteral("picker-pause-menu") + suffix);

        store->pauseCapture(900);
        QCoreApplication::processEvents();
        ASSERT_TRUE(view().bannerArea()->pauseBanner());
        save(render(), QStringLiteral("picker-banners") + suffix);
        save(withMenu(render(), window, header->pauseButton()), QStringLiteral("picker-pause-menu-paused") + suffix);
        store->resumeCapture();

        for (int i = 0; i < 3; ++i)
            model().toggleSelection(store->items().at(i).id);
        QCoreApplication::processEvents();
        ASSERT_FALSE(view().selectionBar()->mergeButton()->isHidden());
        save(render(), QStringLiteral("picker-selection-bar") + suffix);
        model().deselectAll();

        model().openContentEditor(store->items().first().id, QString());
        QCoreApplication::processEvents();
        ASSERT_TRUE(view().dialogOverlay()->layer(PickerDialogOverlay::Layer::content));
        save(render(), QStringLiteral("picker-content-editor") + suffix);
        model().closeContentEditor();

        model().openSaveSnippetEditor(store->items().first().content.toString());
        QCoreApplication::processEvents();
        save(render(), QStringLiteral("picker-save-snippet") + suffix);
        model().closeSaveSnippetEditor();

        model().editSnippet(store->pinnedItems().first().id);
        QCoreApplication::processEvents();
        ASSERT_TRUE(view().dialogOverlay()->layer(PickerDialogOverlay::Layer::snippet));
        save(render(), QStringLiteral("picker-edit-snippet") + suffix);
        model().closeSnippetEditor();

        model().requestClearAll();
        QCoreApplication::processEvents();
        save(render(), QStringLiteral("picker-clear-all") + suffix);
        model().confirmClearAll();
        QCoreApplication::processEvents();
        ASSERT_TRUE(view().clearToastView()->isVisible());
        save(render(), QStringLiteral("picker-clear-notice") + suffix);
        model().undoClear();
        QCoreApplication::processEvents();
        picker->hidePicker();
    }
}
