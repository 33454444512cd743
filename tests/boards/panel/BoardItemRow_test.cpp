// A board panel row: its key badge, preview and tile, clicks (paste,
// selection, the in-place editor), the flash after a paste, its menu and
// hover buttons, and what its drags carry.
#include "../BoardFixture.h"
#include "boards/BoardAssetThumbnail.h"
#include "boards/BoardRowDrag.h"
#include "boards/panel/BoardAssetTile.h"
#include "boards/panel/BoardInlineEditor.h"
#include "boards/panel/BoardItemRow.h"
#include "boards/panel/BoardKeyBadge.h"
#include "boards/panel/BoardRowControls.h"
#include "ui/LineClampedLabel.h"
#include "store/PasteboardWriter.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Every test here builds its rows through one helper, drives them with synthetic clicks, keys,
// events or direct calls, and reads the outcome from signal spies, the session's items, the
// pasteboard or the widgets themselves. The rows work on the fixture's session and on shared
// thumbnails. Some results come at once and others only after the event loop has run, so the tests
// poll with a timeout for text on the pasteboard, for thumbnails and for menus. Drags go through a
// replaceable runner, which has to be cleared again because it belongs to the class and not to one
// row.
class BoardRow : public BoardFixture {
protected:
    // The runner is set through a static call and outlives the test that sets it. The drag test
    // installs a lambda holding references to its own locals, so clearing it here keeps a later
    // drag from calling into a finished test. This also runs when an ASSERT leaves the test body
    // early.
    ~BoardRow() override { BoardItemRow::setDragRunner({}); }

    // The index is the row's place on the board, counted from zero. The item is not put on the
    // board here: a test whose action needs it there calls setItems first. The caller owns the
    // row, which holds a plain pointer to the session and a callback into this fixture, so it must
    // be gone before the fixture is.
    std::unique_ptr<BoardItemRow> row(const BoardItem& item, int index, bool withPreview = true)
    {
        BoardItemRow::Services services;
        services.session = session.get();
        services.thumbnails = &BoardAssetThumbnail::shared();
        if (withPreview)
            services.showPreview = [this](const BoardItem& shown) { previewed.append(shown.id); };
        auto made = std::make_unique<BoardItemRow>(item, index, services);
        // A fixed width keeps text wrapping and click positions the same from test to test, and
        // the height is what the row itself asks for. The row is shown because later checks look
        // at visibility, focus and layout.
        made->resize(460, made->sizeHint().height());
        made->show();
        return made;
    }

    // Gives an empty string both when nothing was written and when the last write carried no plain
    // text, so a test can poll it against the expected text until a paste arrives.
    QString clipboardText() const
    {
        const auto written = pasteboard.lastWritten();
        return written ? QString::fromUtf8(written->value(PasteboardWriter::plainTextType()).value_or(QByteArray()))
                       : QString();
    }

    // Separators become "-", so one comparison checks the grouping of the entries as well as their
    // wording and order.
    static QStringList menuTitles(QMenu* menu)
    {
        QStringList titles;
        for (QAction* action : menu->actions())
            titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return titles;
    }

    // A point on the row away from its text, badge and buttons.
    static QPoint plainSpot(const BoardItemRow& shown) { return {4, shown.height() / 2}; }

    // Ids in the order the previews were asked for. Comparing the whole list with a single id
    // therefore also proves that the preview was asked for once.
    QList<QUuid> previewed;
};

TEST_F(BoardRow, KeyBadgesFollowTheRowsPosition)
{
    // The cases sit on both sides of each change: indexes 0 to 8 give the digits 1 to 9, index 9
    // gives 0, and 10 to 35 give the letters, so 35 is 25 places after A, which is Z. From 36 on
    // there is no key left.
    const struct {
        int index;
        std::optional<QChar> key;
    } cases[] = {{0, QChar('1')}, {8, QChar('9')}, {9, QChar('0')}, {10, QChar('A')}, {35, QChar('Z')}, {36, {}}};
    for (const auto& c : cases) {
        auto shown = row(textItem("x"), c.index);
        EXPECT_EQ(shown->hotkeyKey(), c.key) << c.index;
        const auto* badge = shown->findChild<BoardKeyBadge*>();
        EXPECT_EQ(badge != nullptr, c.key.has_value()) << c.index;
        // A missing badge is right for index 36, so the tooltip is read only where a badge exists.
        // At index 9, for example, it has to name Super+Alt+0.
        if (badge)
            EXPECT_EQ(badge->toolTip(), QStringLiteral("Press Super+Alt+%1 to paste this item \u2014 even when "
                                                       "Quorvane isn't focused")
                                            .arg(*c.key));
    }
}

TEST_F(BoardRow, ContentStartsAtTheSamePlaceWithOrWithoutABadge)
{
    // Index 35 is the last with a key and 36 the first without. The text is the same in both rows,
    // so the badge is the only thing that could shift the content.
    auto withKey = row(textItem("same"), 35);
    auto withoutKey = row(textItem("same"), 36);
    // One pass of the event loop lets pending layout work finish before positions are read.
    QTest::qWait(0);
    EXPECT_EQ(withKey->previewText(), QStringLiteral("same"));
    const auto left = [](const BoardItemRow& shown) {
        for (auto* child : shown.findChildren<QWidget*>()) {
            if (child->metaObject()->className() == QByteArray("quorvane::LineClampedLabel"))
                return child->mapTo(&shown, QPoint(0, 0)).x();
        }
        return -1;
    };
    // The helper returns -1 when it finds no label. Without this check two rows that both lack one
    // would compare equal and the test would pass.
    EXPECT_GT(left(*withKey), 0);
    EXPECT_EQ(left(*withKey), left(*withoutKey));
}

TEST_F(BoardRow, TextPreviewShowsTheFirstLineUntilExpanded)
{
    // A carriage return with a line feed counts as one break: the collapsed preview ends before
    // both, and the expanded one holds a single line feed.
    auto twoLines = row(textItem("first line\r\nsecond line"), 0);
    EXPECT_TRUE(twoLines->offersExpand());
    EXPECT_EQ(twoLines->previewText(), QStringLiteral("first line"));
    twoLines->setExpanded(true);
    EXPECT_EQ(twoLines->previewText(), QStringLiteral("first line\nsecond line"));

    // A text that begins with a break has an empty first line, and the preview stays empty instead
    // of skipping ahead to "after".
    auto leadingFeed = row(textItem("\nafter"), 1);
    EXPECT_EQ(leadingFeed->previewText(), QString());

    // The limit for a single line lies between 200 and 201 characters: 200 still count as fully
    // shown, one more brings the expand button.
    const QString longest(200, QLatin1Char('a'));
    EXPECT_FALSE(row(textItem(longest), 2)->offersExpand());
    EXPECT_TRUE(row(textItem(longest + "a"), 3)->offersExpand());
}

TEST_F(BoardRow, AHugeTextIsShownAndMeasuredFromItsStartOnly)
{
    // One paragraph of 15 MB, then a second line far beyond what is shown.
    const QString huge = QString(15 * 1024 * 1024, QLatin1Char('w')) + "\nlast";
    auto shown = row(textItem(huge), 0);
    EXPECT_TRUE(shown->offersExpand());
    // Both states have to cut the text. Expanding lifts the limit to the first line, but must not
    // hand all 15,728,640 characters to the layout.
    for (const bool expanded : {false, true}) {
        shown->setExpanded(expanded);
        const QString kept = shown->previewText();
        // The one character above the limit is the ellipsis added to the cut text. It is chopped
        // off below before the start is compared.
        EXPECT_LE(kept.size(), LineClampedLabel::maxMeasuredCharacters + 1) << expanded;
        EXPECT_TRUE(kept.endsWith(QChar(0x2026))) << "a cut text says so";
        EXPECT_TRUE(QStringView(kept).chopped(1).startsWith(u"wwww"));
        EXPECT_GT(shown->heightForWidth(460), 0);
    }
    shown->setExpanded(false);
    QTest::qWait(0); // the new preview shows
    // Two lines at most, the last one cut.
    const LineClampedLabel* label = nullptr;
    // A row can hold more than one label, with some hidden, so the one visible within the row is
    // picked. The choice is made after the event loop has run, since the collapsed preview has
    // only just been set.
    for (const LineClampedLabel* each : shown->findChildren<LineClampedLabel*>())
        if (each->isVisibleTo(shown.get()))
            label = each;
    ASSERT_TRUE(label);
    // There are two cuts. The label's text is limited by how many lines it may show, plus one for
    // the ellipsis, and the lines actually drawn are then shortened again to fit the width.
    EXPECT_EQ(label->text().size(), LineClampedLabel::measuredLimit(label->maxLines()) + 1);
    const QStringList lines = label->shownLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_LE(lines.size(), label->maxLines());
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
}

TEST_F(BoardRow, AClickPastesTheItemAndTheBoardsReportFlashesTheRow)
{
    session->setItems({textItem("zero"), textItem("one")});
    session->start();
    auto shown = row(session->items().at(1), 1);
    QSignalSpy pasted(shown.get(), &BoardItemRow::pasted);
    // Away from the text there is no double click to wait for, so the signal is there as soon as
    // the click returns. Only the write to the pasteboard is waited for.
    QTest::mouseClick(shown.get(), Qt::LeftButton, {}, plainSpot(*shown));
    ASSERT_EQ(pasted.count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(clipboardText(), QStringLiteral("one"), 30000);

    // The click alone does not flash the row. The flash comes when the board reports the row's own
    // index, here 1, so a report of 0 leaves it dark.
    EXPECT_EQ(shown->flashOpacity(), 0);
    shown->setLastPastedIndex(0); // another row
    EXPECT_EQ(shown->flashOpacity(), 0);
    shown->setLastPastedIndex(1);
    EXPECT_NEAR(shown->flashOpacity(), 0.45, 0.01);
    QTRY_COMPARE_WITH_TIMEOUT(shown->flashOpacity(), 0.0, 30000);
    // The same report again is no new paste.
    shown->setLastPastedIndex(1);
    EXPECT_EQ(shown->flashOpacity(), 0);
}

TEST_F(BoardRow, AClickOnTheTextPastesOnceNoDoubleClickCanFollow)
{
    session->setItems({textItem("only")});
    auto shown = row(session->items().at(0), 0);
    QSignalSpy pasted(shown.get(), &BoardItemRow::pasted);
    QWidget* text = nullptr;
    for (auto* child : shown->findChildren<QWidget*>())
        if (child->metaObject()->className() == QByteArray("quorvane::LineClampedLabel"))
            text = child;
    ASSERT_NE(text, nullptr);
    // The click is sent to the row and not to the label, so the point is converted into the row's
    // coordinates, a few pixels inside the text.
    const QPoint onText = text->mapTo(shown.get(), QPoint(5, text->height() / 2));
    QTest::mouseClick(shown.get(), Qt::LeftButton, {}, onText);
    // On the text the paste is held back, since a second click would turn it into an edit. The
    // count is still zero right after the click and rises once the wait is over.
    EXPECT_EQ(pasted.count(), 0);
    EXPECT_TRUE(pasted.wait(30000));

    // A double click edits and pastes nothing.
    pasted.clear();
    // The first click starts the delayed paste again, and the double click must cancel it. Opening
    // the editor is not enough proof, as a leftover timer would still paste afterwards.
    QTest::mouseClick(shown.get(), Qt::LeftButton, {}, onText);
    QTest::mouseDClick(shown.get(), Qt::LeftButton, {}, onText);
    EXPECT_TRUE(shown->isInlineEditing());
    // Past the click's paste timer (a coarse one: up to 5% late).
    ASSERT_TRUE(waitPastTimers(QApplication::doubleClickInterval() + 100));
    EXPECT_EQ(pasted.count(), 0);
}

TEST_F(BoardRow, CtrlClickOrAClickDuringSelectionTogglesInsteadOfPasting)
{
    session->setItems({textItem("zero")});
    auto shown = row(session->items().at(0), 0);
    QSignalSpy pasted(shown.get(), &BoardItemRow::pasted);
    QSignalSpy toggled(shown.get(), &BoardItemRow::toggleSelectRequested);
    // Control toggles outside selection mode, and a plain click does so within it. Clicks at this
    // spot paste without delay, so the zero paste count at the end needs no waiting.
    QTest::mouseClick(shown.get(), Qt::LeftButton, Qt::ControlModifier, plainSpot(*shown));
    EXPECT_EQ(toggled.count(), 1);
    shown->setMultiSelectMode(true);
    QTest::mouseClick(shown.get(), Qt::LeftButton, {}, plainSpot(*shown));
    EXPECT_EQ(toggled.count(), 2);
    EXPECT_EQ(pasted.count(), 0);
}

TEST_F(BoardRow, InPlaceEditsSaveTrimmedNewTextOnly)
{
    const BoardItem item = textItem("  old text ");
    auto shown = row(item, 0);
    QSignalSpy committed(shown.get(), &BoardItemRow::inlineEditCommitted);
    QSignalSpy keyboard(shown.get(), &BoardItemRow::keyboardWanted);

    // Each edit opens a new session in the row and replaces the whole draft without key presses.
    // The editor is fetched again every time, so no pointer from an earlier edit is used.
    const auto edit = [&](const QString& draft) {
        shown->startInlineEdit();
        auto* editor = shown->inlineEditor();
        EXPECT_NE(editor, nullptr);
        if (editor)
            editor->setDraft(draft);
    };

    edit(QStringLiteral(" \n new words \n"));
    shown->commitInlineEdit();
    ASSERT_EQ(committed.count(), 1);
    // Taking the signal out of the spy empties it, so the next step counts from zero again.
    EXPECT_EQ(committed.takeFirst().at(0).toString(), QStringLiteral("new words"));
    EXPECT_FALSE(shown->isInlineEditing());

    // Unchanged content, saved without typing: trimmed, so it counts as new.
    edit(item.content);
    shown->commitInlineEdit();
    ASSERT_EQ(committed.count(), 1);
    EXPECT_EQ(committed.takeFirst().at(0).toString(), QStringLiteral("old text"));

    // Blank text is empty once trimmed, and an empty result is not committed: the item keeps its
    // old text.
    edit(QStringLiteral("   "));
    shown->commitInlineEdit();
    EXPECT_EQ(committed.count(), 0);

    // Escape drops the edit, and the focus leaving afterwards saves nothing.
    edit(QStringLiteral("dropped"));
    shown->cancelInlineEdit();
    QTest::qWait(0);
    EXPECT_EQ(committed.count(), 0);

    // Every edit asked for the keyboard and gave it back.
    ASSERT_EQ(keyboard.count(), 8);
    // Four edits give eight signals: true at indexes 0, 2, 4 and 6 as each opens, and false at the
    // odd ones as each ends, whether it was saved, left blank or cancelled.
    for (int i = 0; i < keyboard.count(); ++i)
        EXPECT_EQ(keyboard.at(i).at(0).toBool(), i % 2 == 0);
}

// The in-place editor is as high as its text's lines as shown, wrapped
// ones included: opened on a long text, and as typing wraps a line.
TEST_F(BoardRow, TheInPlaceEditorGrowsWithWrappedLines)
{
    const QString words = QStringLiteral("a sentence long enough to wrap ");
    auto shown = row(textItem(words.repeated(8)), 0);
    const int lineHeight = QFontMetrics(BoardInlineEditor().font()).lineSpacing();
    const auto lineCount = [&] {
        QCoreApplication::processEvents();
        BoardInlineEditor* editor = shown->inlineEditor();
        // Adding half a line rounds to the nearest whole one, so a few pixels of margin do not
        // change the count: with lines of 20 pixels, a height of 64 gives 74 / 20, which is 3.
        // Zero means there is no editor.
        return editor ? (editor->viewport()->height() + lineHeight / 2) / lineHeight : 0;
    };

    shown->startInlineEdit();
    ASSERT_TRUE(shown->inlineEditor());
    const int narrow = lineCount();
    EXPECT_GE(narrow, 3);
    // Nothing scrolls: every line shows.
    EXPECT_EQ(shown->inlineEditor()->verticalScrollBar()->maximum(), 0);
    // Wider, the text wraps anew into fewer lines, all shown.
    shown->resize(shown->width() + 200, shown->height());
    EXPECT_LT(lineCount(), narrow);
    EXPECT_GE(lineCount(), 2);
    EXPECT_EQ(shown->inlineEditor()->verticalScrollBar()->maximum(), 0);
    shown->cancelInlineEdit();

    // This destroys the first row. The counting lambda holds the variable by reference, so from
    // here on it measures the new row's editor.
    shown = row(textItem("short"), 0);
    shown->startInlineEdit();
    ASSERT_TRUE(shown->inlineEditor());
    EXPECT_EQ(lineCount(), 1);
    // The keys arrive one at a time, 124 characters after "short", so the editor has to grow while
    // the text is typed and not only when it opens.
    QTest::keyClicks(shown->inlineEditor(), words.repeated(4));
    EXPECT_GE(lineCount(), 2);
    EXPECT_EQ(shown->inlineEditor()->verticalScrollBar()->maximum(), 0);
}

TEST_F(BoardRow, AClickWhileEditingSavesAndNeitherPastesNorSelects)
{
    auto shown = row(textItem("before"), 0);
    QSignalSpy committed(shown.get(), &BoardItemRow::inlineEditCommitted);
    QSignalSpy pasted(shown.get(), &BoardItemRow::pasted);
    QSignalSpy toggled(shown.get(), &BoardItemRow::toggleSelectRequested);
    shown->startInlineEdit();
    shown->inlineEditor()->setDraft(QStringLiteral("after"));
    // With selection mode on, the same click would toggle the row if the edit did not take it
    // first, so the zero toggle count below means something.
    shown->setMultiSelectMode(true);
    QTest::mouseClick(shown.get(), Qt::LeftButton, {}, plainSpot(*shown));
    EXPECT_EQ(committed.count(), 1);
    EXPECT_EQ(pasted.count(), 0);
    EXPECT_EQ(toggled.count(), 0);
}

TEST_F(BoardRow, MenusAndHoverButtonsByKindAndLabel)
{
    BoardItem labelled = textItem("text");
    labelled.customLabel = QStringLiteral("Greeting");
    BoardItem image = assetItem(session->workingBoardId(), BoardItemType::image, "png", pngBytes());

    auto plainRow = row(textItem("text"), 0);
    // The caller owns the menu that comes back, so it goes into a unique_ptr, and each reset below
    // deletes the one before.
    std::unique_ptr<QMenu> menu(plainRow->createContextMenu());
    EXPECT_EQ(menuTitles(menu.get()),
              (QStringList{"Edit", "Add label\u2026", "Quick Look", "Duplicate", "Move Up", "Move Down", "-", "Delete"}));
    auto labelledRow = row(labelled, 0);
    menu.reset(labelledRow->createContextMenu());
    EXPECT_EQ(menuTitles(menu.get()),
              (QStringList{"Edit", "Edit label\u2026", "Remove label", "Quick Look", "Duplicate", "Move Up", "Move Down",
                           "-", "Delete"}));
    // An image has no text to edit, so both its menu and its hover buttons go without the edit
    // entry.
    auto imageRow = row(image, 1);
    menu.reset(imageRow->createContextMenu());
    EXPECT_EQ(menuTitles(menu.get()),
              (QStringList{"Add label\u2026", "Quick Look", "Duplicate", "Move Up", "Move Down", "-", "Delete"}));

    EXPECT_EQ(labelledRow->hoverButtonHelp(),
              (QStringList{"Edit this item", "Quick Look preview", "", "Remove this item"}));
    EXPECT_EQ(imageRow->hoverButtonHelp(), (QStringList{"Quick Look preview", "", "Remove this item"}));

    // The label entry asks for the editor with the label as it stands.
    QSignalSpy asked(labelledRow.get(), &BoardItemRow::labelEditorRequested);
    menu.reset(labelledRow->createContextMenu());
    // Index 1 is "Edit label" in the order checked above, since a text row starts with "Edit". In
    // an image row the label entry would be at 0.
    menu->actions().at(1)->trigger();
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.at(0).at(0).toUuid(), labelled.id);
    EXPECT_EQ(asked.at(0).at(1).toString(), QStringLiteral("Greeting"));
}

// The pointer on its way to the expand chevron enters the row, which shows
// its buttons: nothing already there moves, so the click lands on what the
// pointer aimed at (not on "Remove this item", slid in beneath it).
TEST_F(BoardRow, ShowingTheHoverButtonsMovesNothingUnderThePointer)
{
    // One row with an expand chevron, one without, and one with a picture tile, since each lays
    // out its parts differently.
    for (const BoardItem& item : {textItem("first line\nsecond line"), textItem("short"),
                                  assetItem(session->workingBoardId(), BoardItemType::image, "png", pngBytes())}) {
        auto shown = row(item, 0);
        SCOPED_TRACE(shown->item().label.toStdString());
        QCoreApplication::processEvents();
        // The pointer away first (the window may have opened under it).
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(shown.get(), &leave);
        QCoreApplication::processEvents();
        ASSERT_FALSE(shown->isHovered());
        // Position and size within the row, written as text so that a mismatch prints readable
        // numbers.
        const auto place = [&](QWidget* part) {
            const QRect at(part->mapTo(shown.get(), QPoint(0, 0)), part->size());
            return QStringLiteral("%1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height()).toStdString();
        };
        QHash<QWidget*, std::string> before;
        // Only parts visible before the pointer enters are recorded. The hover buttons that appear
        // afterwards are free to take their place.
        for (QWidget* part : shown->findChildren<QWidget*>())
            if (part->isVisible())
                before.insert(part, place(part));
        ASSERT_EQ(shown->findChild<BoardExpandButton*>() != nullptr, shown->offersExpand());

        // The pointer enters 20 pixels from the right edge, x 440 in a row 460 wide. Events made
        // by hand keep the result independent of where the real pointer is.
        QEnterEvent enter(QPointF(shown->width() - 20, shown->height() / 2), QPointF(), QPointF());
        QCoreApplication::sendEvent(shown.get(), &enter);
        QCoreApplication::processEvents();
        ASSERT_TRUE(shown->isHovered());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(place(it.key()), it.value())
                << it.key()->metaObject()->className() << " " << it.key()->toolTip().toStdString();
        // Staying in place is not enough if a button lies on top, so the row is also asked which
        // child a click at the chevron's centre would reach.
        if (auto* expand = shown->findChild<BoardExpandButton*>())
            EXPECT_EQ(shown->childAt(expand->mapTo(shown.get(), expand->rect().center())), expand);
    }
}

// What a screen reader finds in a row: every part named, read as what it
// is, and the interactive ones pressed as a click presses them.
TEST_F(BoardRow, AScreenReaderFindsEveryPartNamedAndPressesTheButtons)
{
    session->setItems({textItem("first"), textItem("second")});
    auto shown = row(session->items().at(0), 0);
    QSignalSpy edits(shown.get(), &BoardItemRow::editRequested);

    QAccessibleInterface* rowIface = QAccessible::queryAccessibleInterface(shown.get());
    ASSERT_TRUE(rowIface);
    EXPECT_EQ(rowIface->role(), QAccessible::ListItem);
    ASSERT_TRUE(rowIface->actionInterface());
    EXPECT_EQ(rowIface->actionInterface()->actionNames(),
              (QStringList{QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::showMenuAction(),
                           QAccessibleActionInterface::toggleAction()}));

    QHash<QString, QAccessibleInterface*> parts;
    // The tree is walked level by level: the front element is taken and its children join the end.
    // Parts are kept by name, and a later part with the same name replaces an earlier one.
    QList<QAccessibleInterface*> next{rowIface};
    while (!next.isEmpty()) {
        QAccessibleInterface* at = next.takeFirst();
        for (int i = 0; i < at->childCount(); ++i)
            next.append(at->child(i));
        const bool interactive = at->role() == QAccessible::Button || at->role() == QAccessible::Graphic
                                 || at->role() == QAccessible::StaticText;
        if (interactive)
            parts.insert(at->text(QAccessible::Name), at);
    }
    // A missing badge gives NoRole here, so the test reports a failure instead of reading through
    // a null pointer.
    EXPECT_EQ(parts.value(QStringLiteral("Super+Alt+1")) ? parts.value(QStringLiteral("Super+Alt+1"))->role()
                                                          : QAccessible::NoRole,
              QAccessible::StaticText);
    ASSERT_TRUE(parts.value(QStringLiteral("Drag to reorder this item")));
    EXPECT_EQ(parts.value(QStringLiteral("Drag to reorder this item"))->role(), QAccessible::Graphic);

    // Fails on a part that is missing, is not a button or offers no actions, so a wrong role is
    // caught as well as a wrong name.
    const auto press = [&](const QString& name) {
        QAccessibleInterface* button = parts.value(name);
        if (!button || button->role() != QAccessible::Button || !button->actionInterface())
            return false;
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        return true;
    };
    ASSERT_TRUE(press(QStringLiteral("Edit this item")));
    QTRY_COMPARE_WITH_TIMEOUT(edits.count(), 1, 30000);
    ASSERT_TRUE(press(QStringLiteral("Quick Look preview")));
    QTRY_VERIFY_WITH_TIMEOUT(previewed == QList<QUuid>{session->items().at(0).id}, 30000);
    // This has to come before the row itself is pressed, since that press does write to the
    // pasteboard.
    EXPECT_EQ(pasteboard.writeCount(), 0) << "no button pastes";

    rowIface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE_WITH_TIMEOUT(clipboardText(), QStringLiteral("first"), 30000);

    // Removal comes last because it takes the row's item off the board, and the earlier steps
    // still need it there.
    ASSERT_TRUE(press(QStringLiteral("Remove this item")));
    QTRY_COMPARE_WITH_TIMEOUT(session->items().size(), 1, 30000);
    EXPECT_EQ(session->items().at(0).content, QStringLiteral("second"));
}

TEST_F(BoardRow, TheMenuKeysOpenTheFocusedRowsMenuAtTheRow)
{
    auto shown = row(textItem("text"), 0);
    shown->activateWindow();
    shown->setFocus();
    const QRect onScreen(shown->mapToGlobal(QPoint(0, 0)), shown->size());
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } keys[] = {{Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}};
    for (const auto& k : keys) {
        QTest::keyClick(shown.get(), k.key, k.mods);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // The assignment is part of the condition, so the pointer is read again at every poll and
        // is set once the check passes.
        QTRY_VERIFY_WITH_TIMEOUT((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())), 30000);
        EXPECT_EQ(menuTitles(menu).first(), QStringLiteral("Edit"));
        EXPECT_TRUE(onScreen.contains(menu->pos())) << "opened at the row";
        // The menu must be gone before the next key, or the second round could find the first
        // round's menu still open and pass on it.
        menu->close();
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), 30000);
    }
    // The X server's context menu event that comes with the Menu key adds
    // no second menu; plain F10 opens none.
    QContextMenuEvent keyboardMenu(QContextMenuEvent::Keyboard, QPoint(4, 4));
    QCoreApplication::sendEvent(shown.get(), &keyboardMenu);
    QTest::keyClick(shown.get(), Qt::Key_F10);
    QCoreApplication::processEvents();
    EXPECT_FALSE(QApplication::activePopupWidget());
}

TEST_F(BoardRow, DeleteAndDuplicateActOnTheBoardAtOnce)
{
    session->setItems({textItem("a"), textItem("b")});
    auto shown = row(session->items().at(0), 0);
    std::unique_ptr<QMenu> menu(shown->createContextMenu());
    // A text row without a label has Edit, Add label and Quick Look at 0 to 2. The copy goes right
    // after its original, so a, b becomes a, a, b and index 1 holds the copy.
    menu->actions().at(3)->trigger(); // Duplicate
    ASSERT_EQ(session->items().size(), 3);
    EXPECT_EQ(session->items().at(1).content, QStringLiteral("a"));
    menu->actions().last()->trigger(); // Delete, no question asked
    EXPECT_EQ(session->items().size(), 2);
}

TEST_F(BoardRow, DragsGiveOtherProgramsTextOrAFileAndRecordTheItems)
{
    BoardItem image = assetItem(session->workingBoardId(), BoardItemType::image, "png", pngBytes());
    session->setItems({textItem("hello there"), image});
    auto textRow = row(session->items().at(0), 0);
    auto imageRow = row(session->items().at(1), 1);

    auto data = textRow->dragData(false);
    EXPECT_EQ(data->text(), QStringLiteral("hello there"));
    // The row's index travels inside the data object without being listed among its formats, so
    // another program sees plain text only while the panel can still read the source index, 0
    // here.
    EXPECT_FALSE(data->formats().contains(BoardRowMimeData::reorderType()));
    EXPECT_EQ(BoardRowDrag::reorderSource(data.get(), true), 0);

    data = imageRow->dragData(false);
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls().at(0).toLocalFile(), *session->assetPath(image));
    // Only the file is offered. With plain text beside it, a program that prefers text could take
    // that instead of the picture.
    EXPECT_FALSE(data->formats().contains(QStringLiteral("text/plain")));

    // The grip only reorders.
    data = imageRow->dragData(true);
    EXPECT_TRUE(data->formats().isEmpty());
    EXPECT_EQ(BoardRowDrag::reorderSource(data.get(), true), 1);

    // A real drag offers copying only and records what it carries.
    Qt::DropActions offered;
    QStringList carried;
    // The runner takes the place of the blocking drag loop and answers as if the drop had been a
    // copy. The formats are copied out here because the data belongs to the drag and goes with it.
    BoardItemRow::setDragRunner([&](QDrag& drag, Qt::DropActions actions) {
        offered = actions;
        carried = drag.mimeData()->formats();
        return Qt::CopyAction;
    });
    // The pending record is shared by all rows, so an old one is cleared first. A value found
    // afterwards must come from this drag.
    BoardRowDrag::pending().reset();
    QSignalSpy started(imageRow.get(), &BoardItemRow::dragStarted);
    QTest::mousePress(imageRow.get(), Qt::LeftButton, {}, plainSpot(*imageRow));
    // 40 pixels is well past the usual distance at which a press becomes a drag, so this is not
    // taken for a click.
    QTest::mouseMove(imageRow.get(), plainSpot(*imageRow) + QPoint(40, 0));
    QTest::mouseRelease(imageRow.get(), Qt::LeftButton, {}, plainSpot(*imageRow) + QPoint(40, 0));
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(offered, Qt::CopyAction);
    EXPECT_TRUE(carried.contains(QStringLiteral("text/uri-list")));
    ASSERT_TRUE(BoardRowDrag::pending().has_value());
    EXPECT_EQ(BoardRowDrag::pending()->itemIDs, QList<QUuid>{image.id});
    EXPECT_FALSE(BoardRowDrag::pending()->sourceBoardId.has_value());
}

TEST_F(BoardRow, AnImageRowShowsItsThumbnailAndAFileItsTypeSymbol)
{
    const QUuid board = session->workingBoardId();
    BoardItem image = assetItem(board, BoardItemType::image, "png", pngBytes(Qt::blue));
    // This item has no stored file, so its symbol can only come from the type, the label and the
    // MIME type.
    BoardItem sheet;
    sheet.type = BoardItemType::file;
    sheet.label = QStringLiteral("Budget.xlsx");
    sheet.mimeType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    // The type says image but the bytes cannot be decoded, so the row starts with the photo symbol
    // and has to keep it when loading fails.
    BoardItem heic = assetItem(board, BoardItemType::image, "heic", QByteArray("not a picture we can read"));
    session->setItems({image, sheet, heic});

    auto imageRow = row(image, 0);
    auto* tile = imageRow->findChild<BoardAssetTile*>();
    ASSERT_NE(tile, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(tile->hasPicture(), 30000);

    auto sheetRow = row(sheet, 1);
    EXPECT_EQ(sheetRow->findChild<BoardAssetTile*>()->placeholderSymbol(), QStringLiteral("tablecells"));

    auto heicRow = row(heic, 2);
    auto* heicTile = heicRow->findChild<BoardAssetTile*>();
    EXPECT_EQ(heicTile->placeholderSymbol(), QStringLiteral("photo"));
    // Waiting for the logged failure comes first. Checked earlier, the tile would have no picture
    // simply because loading had not finished.
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("BOARD_THUMB_FAILED"), 30000);
    EXPECT_FALSE(heicTile->hasPicture());
}

} // namespace
