// History rows inside the picker list, where they are painted rather than
// live widgets: their parts still answer the pointer (label chip, the
// translation error's settings button, tooltips), they show what the store
// and the picker know about the item (suggestion, tool at work, AI
// switches), and a row stamped again shows the item as it is now.
#include "PickerViewFixture.h"
#include "ui/Theme.h"
#include "picker/HistoryRowHeights.h"
#include "picker/HistoryRowStamp.h"
#include "picker/LabelEditorDialog.h"
#include "picker/PickerDialogLayers.h"
#include "picker/rows/AccentTextButton.h"
#include "picker/rows/ClipboardItemRowView.h"
#include "picker/rows/ItemContentColumn.h"
#include "picker/rows/MetadataLineView.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

using Kind = HistoryRowStamp::Part::Kind;

class PickerHistoryRowsTest : public ::testing::Test, protected PickerViewFixture {
protected:
    std::optional<QRect> partRect(int row, Kind kind)
    {
        hover(row);
        return list().rowDelegate().itemPartRect(*list().listModel().entry(row), list().entryRect(row), kind);
    }
    std::optional<QString> toolTipAt(int row, QPoint pos)
    {
        return list().rowDelegate().toolTipAt(*list().listModel().entry(row), list().entryRect(row), pos);
    }
    void doubleClickAt(QPoint pos)
    {
        moveTo(pos);
        QTest::mouseDClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    }

    ClipboardItem labelled(const QString& text, const QString& label)
    {
        ClipboardItem item = ClipboardItem::makeText(text);
        item.setCustomLabel(label);
        item.customLabelColor = BoardAccentColor::green;
        return item;
    }
};

TEST_F(PickerHistoryRowsTest, ASingleClickOnTheLabelChipPastesNothingAndADoubleClickOpensTheEditor)
{
    const ClipboardItem item = labelled(QStringLiteral("ghp_token"), QStringLiteral("Deploy token"));
    store->setItems({item, text(QStringLiteral("other"))});
    open();
    const int row = rowOf(QStringLiteral("ghp_token"));
    const std::optional<QRect> chip = partRect(row, Kind::labelChip);
    ASSERT_TRUE(chip);
    EXPECT_EQ(toolTipAt(row, chip->center()), QStringLiteral("Deploy token")) << "the whole label";

    moveTo(chip->center());
    QTest::mouseClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, chip->center());
    EXPECT_EQ(pasteboard.writeCount(), 0);
    EXPECT_TRUE(picker->window()->isVisible());

    doubleClickAt(chip->center());
    EXPECT_EQ(pasteboard.writeCount(), 0);
    ASSERT_TRUE(model().labelEditing());
    EXPECT_EQ(model().labelEditing()->itemId, item.id);
    EXPECT_EQ(model().labelEditing()->initialText, QStringLiteral("Deploy token"));
    EXPECT_EQ(model().labelEditing()->initialColor, BoardAccentColor::green);
    EXPECT_TRUE(model().dialogs().isEditorOpen(PickerDialogLayers::Editor::label));

    // Beside the chip the row is a row: a click pastes.
    click(row);
    EXPECT_EQ(writtenText(), QStringLiteral("ghp_token"));
}

TEST_F(PickerHistoryRowsTest, TheLabelEditorComesOverThePickerAndGoesWithSaveOrEscape)
{
    const ClipboardItem item = labelled(QStringLiteral("ghp_token"), QStringLiteral("Deploy token"));
    store->setItems({item});
    open();
    auto editor = [&] { return qobject_cast<LabelEditorDialog*>(view().dialogOverlay()->dialog()); };
    auto openEditor = [&] {
        const std::optional<QRect> chip = partRect(0, Kind::labelChip);
        EXPECT_TRUE(chip);
        if (chip)
            doubleClickAt(chip->center());
        QCoreApplication::processEvents();
    };

    openEditor();
    ASSERT_TRUE(editor());
    EXPECT_TRUE(view().dialogOverlay()->isVisible());
    EXPECT_EQ(editor()->field()->text(), QStringLiteral("Deploy token"));
    EXPECT_EQ(editor()->colorDraft(), BoardAccentColor::green);
    EXPECT_TRUE(waitUntil([&] { return editor()->field()->hasFocus(); }));

    // Escape in the field closes the editor, not the picker, and keeps the label.
    editor()->field()->setText(QStringLiteral("abandoned draft"));
    key(Qt::Key_Escape);
    EXPECT_FALSE(editor());
    EXPECT_TRUE(picker->window()->isVisible());
    EXPECT_EQ(store->items().first().customLabel(), QStringLiteral("Deploy token"));

    // Opened again, it starts from the stored label; Return saves.
    openEditor();
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->field()->text(), QStringLiteral("Deploy token"));
    ASSERT_TRUE(waitUntil([&] { return editor()->field()->hasFocus(); }));
    editor()->field()->setText(QStringLiteral(" Staging token "));
    key(Qt::Key_Return);
    EXPECT_FALSE(editor());
    EXPECT_EQ(store->items().first().customLabel(), QStringLiteral("Staging token"));
    EXPECT_EQ(pasteboard.writeCount(), 0) << "Return in the editor pastes nothing";
    EXPECT_TRUE(picker->window()->isVisible());
}

TEST_F(PickerHistoryRowsTest, AFadingEditorLetsThePickerHaveItsClicksBack)
{
    timings.view.dialogs = {40, 40};
    store->setItems({labelled(QStringLiteral("ghp_token"), QStringLiteral("Deploy token"))});
    open();
    model().openLabelEditor(store->items().first().id, QString());
    QPointer<QWidget> shown = view().dialogOverlay()->dialog();
    ASSERT_TRUE(shown);
    model().closeLabelEditor();
    EXPECT_FALSE(view().dialogOverlay()->dialog()) << "gone for the model at once";
    EXPECT_TRUE(view().dialogOverlay()->testAttribute(Qt::WA_TransparentForMouseEvents)) << "while it fades";
    EXPECT_EQ(picker->window()->childAt(list().mapTo(picker->window(), list().rect().center())),
              list().viewport());
    EXPECT_TRUE(waitUntil([&] { return shown.isNull() && view().dialogOverlay()->isHidden(); }));
}

TEST_F(PickerHistoryRowsTest, TheLabelEditorSavesTrimmedTextAndBlankTakesTheLabelAway)
{
    const ClipboardItem item = labelled(QStringLiteral("ghp_token"), QStringLiteral("Deploy token"));
    store->setItems({item});
    open();
    // An item that lost its label since: the asker's label is the start.
    model().openLabelEditor(QUuid::createUuid(), QStringLiteral("seen label"));
    EXPECT_EQ(model().labelEditing()->initialText, QStringLiteral("seen label"));
    EXPECT_FALSE(model().labelEditing()->initialColor);
    model().closeLabelEditor();
    EXPECT_FALSE(model().dialogs().anyEditorOpen());

    model().openLabelEditor(item.id, QString());
    model().saveLabel(QStringLiteral("  Production key \n"), BoardAccentColor::red);
    EXPECT_EQ(store->items().first().customLabel(), QStringLiteral("Production key"));
    EXPECT_EQ(store->items().first().customLabelColor, BoardAccentColor::red);
    EXPECT_FALSE(model().labelEditing());
    EXPECT_FALSE(model().dialogs().isEditorOpen(PickerDialogLayers::Editor::label));

    model().openLabelEditor(item.id, QString());
    model().saveLabel(QStringLiteral("   "), BoardAccentColor::red);
    EXPECT_FALSE(store->items().first().customLabel());
    EXPECT_FALSE(store->items().first().customLabelColor) << "no colour without a label";
}

TEST_F(PickerHistoryRowsTest, TheTranslationErrorButtonOpensTheTranslationSettings)
{
    int opened = 0;
    makePicker();
    QObject::connect(picker.get(), &PickerWindow::openTranslationSettingsRequested, [&] { ++opened; });
    ClipboardItem item = ClipboardItem::makeText(QStringLiteral("Bonjour tout le monde"));
    item.setTranslationError(QStringLiteral("The language pack is missing."));
    store->setItems({item});
    StoreSettings settings = store->settings();
    settings.aiFeaturesEnabled = true;
    settings.translateEnabled = true;
    store->setSettings(settings);
    open();
    const std::optional<QRect> button = partRect(0, Kind::translationSettings);
    ASSERT_TRUE(button) << "shown while translation is on";
    EXPECT_TRUE(list().entryRect(0).contains(*button)) << "the row is measured with its error box";
    moveTo(button->center());
    QTest::mouseClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, button->center());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(pasteboard.writeCount(), 0);

    settings.translateEnabled = false;
    store->setSettings(settings);
    EXPECT_FALSE(partRect(0, Kind::translationSettings)) << "hidden while translation is off";
}

TEST_F(PickerHistoryRowsTest, BarButtonsAreNamedAsTheRowNamesThem)
{
    store->setItems(texts(1));
    open();
    struct Case {
        RowButton button;
        const char* name;
    };
    for (const Case& c : {Case{RowButton::pin, "Pin"}, Case{RowButton::pastePlain, "Clear Formatting"},
                          Case{RowButton::remove, "Remove"}}) {
        const std::optional<QPoint> at = buttonPos(0, c.button);
        ASSERT_TRUE(at) << c.name;
        EXPECT_EQ(toolTipAt(0, *at), QString::fromUtf8(c.name));
    }
    EXPECT_FALSE(toolTipAt(0, list().entryRect(0).center() - QPoint(200, 0))) << "the text has no help";
}

TEST_F(PickerHistoryRowsTest, RowStatesFollowTheStoreAndTheToolAtWork)
{
    ClipboardItem reused = ClipboardItem::makeText(QStringLiteral("Kind regards, Sam"));
    reused.timestamp = clock.now().addDays(-2);
    reused.suggestUseCount = 3;
    reused.setSuggestFirstUseAt(reused.timestamp);
    reused.setSuggestLastUseAt(clock.now());
    const ClipboardItem plain = text(QStringLiteral("plain"));
    store->setItems({reused, plain});
    open();
    const int reusedRow = rowOf(QStringLiteral("Kind regards, Sam"));
    const int plainRow = rowOf(QStringLiteral("plain"));
    auto state = [&](int row) {
        const PickerListEntry& e = *list().listModel().entry(row);
        return model().itemRowState(*e.row->item(), e.position, e.navigableIndex);
    };
    EXPECT_TRUE(state(reusedRow).isSuggested);
    EXPECT_FALSE(state(plainRow).isSuggested);
    EXPECT_FALSE(state(reusedRow).showTranslation);

    QSignalSpy rows(&model(), &PickerViewModel::rowsChanged);
    model().setProcessing(plain.id, QStringLiteral("Reading text..."));
    EXPECT_TRUE(state(plainRow).isProcessing);
    EXPECT_EQ(state(plainRow).processingLabel, QStringLiteral("Reading text..."));
    EXPECT_FALSE(state(reusedRow).isProcessing);
    model().setProcessing(plain.id, std::nullopt);
    EXPECT_EQ(state(plainRow).processingLabel, QStringLiteral("Processing..."));
    model().processingDone(plain.id);
    EXPECT_FALSE(state(plainRow).isProcessing);
    EXPECT_EQ(rows.count(), 3);

    StoreSettings settings = store->settings();
    settings.aiFeaturesEnabled = true;
    settings.transformEnabled = true;
    settings.autoCategorizeEnabled = true;
    store->setSettings(settings);
    EXPECT_TRUE(state(plainRow).showTransform);
    EXPECT_TRUE(state(plainRow).showCategoryBadge);
    EXPECT_FALSE(state(plainRow).showTranslation);
}

TEST_F(PickerHistoryRowsTest, ARunningTransformKeepsTheListTickingAndNothingElseDoes)
{
    ClipboardItem item = ClipboardItem::makeText(QStringLiteral("make this friendlier"));
    store->setItems({item});
    StoreSettings settings = store->settings();
    settings.aiFeaturesEnabled = true;
    settings.transformEnabled = true;
    store->setSettings(settings);
    open();
    render();
    EXPECT_FALSE(list().isClockTickPending());

    item.setTransformInFlightTitle(QStringLiteral("Rewriting"));
    item.setTransformStartedAt(clock.now());
    store->setItems({item});
    render();
    EXPECT_TRUE(list().isClockTickPending()) << "the clock of the transform moves";
}

// Rows are as high as what they show, in the fonts it is set in: a
// one-line text keeps no room for a second line, and a code block's frame
// ends inside its row.
TEST_F(PickerHistoryRowsTest, RowsAreMeasuredFromWhatTheyShow)
{
    store->setItems({text(QStringLiteral("one line")), text(QStringLiteral("first line\nsecond line"))});
    open();
    auto height = [&](const QString& shownText) {
        const int row = rowOf(shownText);
        EXPECT_GE(row, 0) << shownText.toStdString();
        return list().entryRect(row).height();
    };
    const int oneLine = height(QStringLiteral("one line"));
    const int twoLines = height(QStringLiteral("first line\nsecond line"));
    const qreal bodyLine = QFontMetricsF(Theme::Typography::body()).height();
    EXPECT_NEAR(twoLines - oneLine, bodyLine + 2, 1.5) << "the second line, and the 2 between the lines";

    // Measured as it is painted: hovered, with every button of its bar.
    // Whether its middle line wraps depends on the width the bar leaves.
    PickerFeatures all;
    all.preview = true;
    const int width = 560;
    for (int length = 30; length <= 70; length += 4) {
        ClipboardItem block = text(QStringLiteral("a = 1\n") + QString(length, QLatin1Char('b')));
        block.isCode = true;
        HistoryRowStamp stamp;
        const int rowHeight = stamp.height(block, {}, all, width);
        QImage canvas(width, rowHeight, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&canvas);
        stamp.paint(painter, QRect(0, 0, width, rowHeight), block, {}, all, true, QPoint(5, 5));
        QWidget* view = stamp.row().contentColumn()->previewView();
        ASSERT_TRUE(view);
        const QRect frame(view->mapTo(&stamp.row(), QPoint(0, 0)), view->size());
        EXPECT_GE(view->height(), view->heightForWidth(view->width())) << length << ": the block has the room it asks for";
        EXPECT_LE(frame.bottom() + 9, rowHeight - 1) << length << ": the block and the row's padding fit inside the row";
    }
}

namespace {

// The height and words of every row in view, top to bottom.
std::vector<std::string> rowsInView(const PickerListView& list)
{
    std::vector<std::string> rows;
    for (int row = std::max(0, list.indexAt(QPoint(1, 0)).row());
         row < list.listModel().rowCount() && list.entryRect(row).top() < list.viewport()->height(); ++row)
        rows.push_back(QStringLiteral("%1: %2")
                           .arg(list.entryRect(row).height())
                           .arg(PickerListModel::entryText(*list.listModel().entry(row)))
                           .toStdString());
    return rows;
}

} // namespace

// A width the rows were never laid out at costs the rows in view, not the
// history: they take the heights a picker made afresh gives them there,
// and the scroll bar's end and the keys still reach the last item.
TEST_F(PickerHistoryRowsTest, ANewWidthMeasuresTheRowsInViewNotTheWholeHistory)
{
    const int count = 3000;
    QList<ClipboardItem> items;
    // Lines of many lengths: some wrap at one width and not at the other.
    for (int i = 0; i < count; ++i)
        items.append(text(QStringLiteral("item %1 ").arg(i) + QStringLiteral("word ").repeated(4 + i % 11)));
    const auto narrow = [&] {
        picker->window()->resize(picker->window()->width() - 120, picker->window()->height());
        QCoreApplication::processEvents();
        list().viewport()->repaint();
    };
    // The history's rows laid out first at the narrower width, in a
    // picker as high (other rows fill it at first).
    store->setItems(texts(10, QStringLiteral("other")));
    open();
    narrow();
    store->setItems(items);
    QCoreApplication::processEvents();
    list().viewport()->repaint();
    const std::vector<std::string> fresh = rowsInView(list());
    ASSERT_GE(fresh.size(), 3);

    // Then in a picker that laid them out at its first width, far down.
    makePicker();
    open();
    QScrollBar* bar = list().verticalScrollBar();
    for (int page = 0; page < 20; ++page) {
        bar->setValue(bar->value() + list().viewport()->height());
        list().viewport()->repaint();
    }
    bar->setValue(0);
    list().viewport()->repaint();
    const HistoryRowStamp& stamp = list().rowDelegate().historyStamp();
    const HistoryRowHeights& heights = list().rowDelegate().historyRowHeights();
    const int widthBefore = heights.width();
    const int measuredBefore = stamp.measureCount();
    narrow();
    ASSERT_NE(heights.width(), widthBefore);
    EXPECT_EQ(rowsInView(list()), fresh);
    EXPECT_LE(heights.askedCount(), PickerListModel::firstPage) << "rows whose height was sought at the new width";
    EXPECT_LE(stamp.measureCount() - measuredBefore, 2 * int(fresh.size())) << "rows measured at the new width";

    // The scroll bar's end shows the last item at the bottom.
    for (int tries = 0; tries < 50 && (bar->value() != bar->maximum() || list().listModel().canFetchMore({}));
         ++tries) {
        bar->setValue(bar->maximum());
        list().viewport()->repaint();
    }
    const int last = list().listModel().rowCount() - 1;
    ASSERT_EQ(list().listModel().plan().size(), last + 1) << "every row offered";
    const QString lastText = PickerListModel::entryText(*list().listModel().entry(last));
    EXPECT_TRUE(lastText.startsWith(QStringLiteral("item %1 ").arg(count - 1))) << qPrintable(lastText);
    EXPECT_EQ(list().entryRect(last).bottom(), list().viewport()->height() - 1);

    // Back at the top, the keys go down onto it from the row above it and
    // bring it into view.
    bar->setValue(0);
    key(Qt::Key_Down);
    model().navState().setSelectedIndex(count - 2);
    key(Qt::Key_Down);
    list().viewport()->repaint();
    EXPECT_EQ(list().highlightedRow(), last);
    EXPECT_GE(list().entryRect(last).top(), 0);
    EXPECT_LE(list().entryRect(last).bottom(), list().viewport()->height());
}

// Typing keeps the heights rows were measured with, yet an item changed
// between two keystrokes is measured again from what it shows now.
TEST_F(PickerHistoryRowsTest, AnItemChangedBetweenKeystrokesIsMeasuredAgain)
{
    const ClipboardItem note = text(QStringLiteral("alpha note"));
    store->setItems({note, text(QStringLiteral("beta note"))});
    open();
    QLineEdit* search = view().searchField();
    search->setText(QStringLiteral("a"));
    const int oneLine = list().entryRect(rowOf(QStringLiteral("alpha note"))).height();

    store->updateItemContent(note.id, QStringLiteral("alpha note\nsecond line"));
    search->setText(QStringLiteral("al"));
    const int row = rowOf(QStringLiteral("alpha note\nsecond line"));
    ASSERT_GE(row, 0);
    EXPECT_GT(list().entryRect(row).height(), oneLine);
}

// A menu taking the keyboard from the list repaints its rows: each row on
// screen is drawn in its new state from the row already built for it, never
// built again (a huge text's row would lay its preview out anew each time).
TEST_F(PickerHistoryRowsTest, OpeningTheItemMenuBuildsNoRowAgain)
{
    int menus = 0;
    services.showItemMenu = [&](const ClipboardItem&, const QPoint& at) {
        auto* menu = new QMenu(picker->window());
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(QStringLiteral("Edit\u2026"));
        menu->popup(at);
        ++menus;
    };
    makePicker();
    store->setItems(texts(6));
    open();
    key(Qt::Key_Down);
    list().viewport()->repaint();
    const HistoryRowStamp& stamp = list().rowDelegate().historyStamp();
    const int built = stamp.buildCount();
    ASSERT_GE(built, 6) << "every row on screen was built once";

    key(Qt::Key_Menu);
    ASSERT_TRUE(waitUntil([&] { return menus == 1 && QApplication::activePopupWidget(); }, 60000));
    list().viewport()->repaint();
    EXPECT_EQ(stamp.buildCount(), built);
    QApplication::activePopupWidget()->close();
    list().viewport()->repaint();
    EXPECT_EQ(stamp.buildCount(), built);
}

// Rows kept built and drawn again in another state look exactly as rows
// built afresh in that state; a change of the history builds them again.
TEST(HistoryRowStampTest, KeptRowsDrawAsRowsBuiltAfresh)
{
    // The ages stay put: an age that reads differently builds its row again.
    ManualClock clock(QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC));
    QList<ClipboardItem> items;
    for (const QString& text : {QStringLiteral("first note"), QStringLiteral("https://example.com/a"),
                                QStringLiteral("a = 1\nb = 2"), QStringLiteral("last note with `code` in it")}) {
        items.append(ClipboardItem::makeText(text));
        items.last().isCode = text.startsWith(QLatin1Char('a'));
        items.last().timestamp = clock.now().addSecs(-90);
    }
    PickerFeatures features;
    features.preview = true;
    const int width = 560;
    const int height = 70;
    auto screen = [&](HistoryRowStamp& stamp, int lit, int hovered) {
        QImage canvas(width, height * int(items.size()), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        for (int i = 0; i < items.size(); ++i) {
            ClipboardItemRowState state;
            state.index = i;
            state.isKeyboardHighlighted = i == lit;
            stamp.paint(painter, QRect(0, i * height, width, height), items[i], state, features, i == hovered,
                        QPoint(width - 20, i * height + 20));
        }
        return canvas;
    };

    HistoryRowStamp kept;
    kept.setClock(&clock);
    screen(kept, 0, -1);
    const int built = kept.buildCount();
    EXPECT_EQ(built, int(items.size()));
    const std::pair<int, int> looks[] = {{1, -1}, {-1, 2}, {3, 0}, {0, -1}};
    for (const auto& [lit, hovered] : looks) {
        HistoryRowStamp fresh;
        fresh.setClock(&clock);
        EXPECT_EQ(screen(kept, lit, hovered), screen(fresh, lit, hovered)) << "lit " << lit << ", hovered " << hovered;
    }
    EXPECT_EQ(kept.buildCount(), built) << "a new state builds no row";

    clock.advance(60 * 1000);
    HistoryRowStamp later;
    later.setClock(&clock);
    EXPECT_EQ(screen(kept, 0, -1), screen(later, 0, -1)) << "the ages read \"2 min\" now";
    EXPECT_EQ(kept.buildCount(), built) << "nor does a minute passing";

    items[1] = ClipboardItem::makeText(QStringLiteral("https://example.com/b"));
    items[1].timestamp = clock.now();
    kept.invalidate();
    HistoryRowStamp fresh;
    fresh.setClock(&clock);
    EXPECT_EQ(screen(kept, 0, -1), screen(fresh, 0, -1));
    EXPECT_EQ(kept.buildCount(), built + int(items.size()));
}

// The list draws a row without its bar until the pointer comes, and then
// takes the click on the row lit: the translation error's settings button
// is where it was drawn, so a click aimed at it opens the settings rather
// than pasting the item.
TEST(HistoryRowStampTest, AClickWhereTheSettingsButtonWasDrawnLandsOnIt)
{
    HistoryRowStamp stamp;
    ClipboardItem item = ClipboardItem::makeText(QStringLiteral("Bonjour tout le monde, comment allez-vous ce matin ?"));
    item.setTranslationError(QStringLiteral("The language pack is missing."));
    ClipboardItemRowState state;
    state.showTranslation = true;
    PickerFeatures features;
    features.preview = true;
    const int width = 620;
    const QRect rect(0, 0, width, stamp.height(item, state, features, width));
    QImage canvas(rect.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);

    stamp.paint(painter, rect, item, state, features, false);
    const auto* drawn = stamp.row().findChild<AccentTextButton*>();
    ASSERT_TRUE(drawn);
    const QRect button(drawn->mapTo(&stamp.row(), QPoint(0, 0)), drawn->size());
    for (const QPoint& aim : {button.center(), button.topLeft() + QPoint(3, 3), button.bottomRight() - QPoint(3, 3)})
        EXPECT_EQ(stamp.partAt(rect, item, state, features, aim).kind, Kind::translationSettings)
            << aim.x() << "," << aim.y();
}

// The stamp builds its row again for the same item when the item changed
// or its age reads differently now, even with nothing else drawn between.
TEST(HistoryRowStampTest, TheSameItemStampedAgainShowsItAsItIsNow)
{
    ManualClock clock(QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC));
    HistoryRowStamp stamp;
    stamp.setClock(&clock);
    ClipboardItem item = ClipboardItem::makeText(QStringLiteral("the only match"));
    item.timestamp = clock.now().addSecs(-20);
    QImage canvas(600, 80, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    const QRect rect(0, 0, 600, 80);
    auto age = [&] { return stamp.row().contentColumn()->metadataLine()->line().age; };

    stamp.paint(painter, rect, item, {}, {}, false);
    EXPECT_EQ(age(), QStringLiteral("20s"));
    clock.advance(60 * 1000);
    stamp.paint(painter, rect, item, {}, {}, false);
    EXPECT_EQ(age(), QStringLiteral("1 min"));

    item.sourceWindowTitle = QStringLiteral("Inbox");
    stamp.invalidate();
    stamp.paint(painter, rect, item, {}, {}, false);
    EXPECT_EQ(stamp.row().item().sourceWindowTitle, QStringLiteral("Inbox"));
}

} // namespace
