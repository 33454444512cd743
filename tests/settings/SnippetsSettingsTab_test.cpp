// The Snippets tab: the editor's states (closed, adding, editing), what a
// confirm stores, a snippet deleted elsewhere while it is edited, delete,
// reorder by drag, and the two snippet switches.
#include "SettingsFixture.h"

#include <QDropEvent>
#include <algorithm>
#include <functional>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>

#include "ui/PlainTextContent.h"
#include "ui/Theme.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Drives the Snippets page through its real widgets and compares what they show with what the
// shared store holds. The store, the window and the stored defaults come from the settings
// fixture. Most tests fill the store first and open the tab afterwards, so the rows they need are
// part of the list from the start.
class SnippetsTabTest : public SettingsFixture {
protected:
    // Opens the settings window at the Snippets page on the way, so calling this is what brings
    // the widgets into being. A test calls it once and keeps the reference.
    SnippetsTab& tab() { return *showWindow(SettingsTab::snippets).snippetsTab(); }

    // Replaces both fields outright instead of sending keys. Setting the plain text also clears
    // the undo history of the content field, so tests about undo, redo or single keystrokes send
    // key events instead.
    void type(SnippetsTab& t, const QString& name, const QString& content)
    {
        t.nameField()->setText(name);
        t.contentField()->setPlainText(content);
    }

    // Titles come in stored order, so comparing the whole list checks which snippets exist and
    // where they stand in one go.
    QStringList titles() const
    {
        QStringList out;
        for (const PinnedSnippet& s : store->pinnedItems())
            out.append(s.title);
        return out;
    }

    // The first snippet with this title wins, and an unknown title gives a null identifier.
    QUuid idOf(const QString& title) const
    {
        for (const PinnedSnippet& s : store->pinnedItems())
            if (s.title == title)
                return s.id;
        return {};
    }

    // Finds a row's button by the start of its accessible name, which is the action followed by
    // the title, as in "Edit B". The prefix alone is enough because the search stays inside one
    // row. Gives null when no button matches.
    QAbstractButton* rowButton(SnippetsTab& t, int row, const QString& namePrefix)
    {
        // Lets pending work run first, so that a change just made to the store can reach the rows
        // before one is looked up.
        nextTurn();
        for (QAbstractButton* button : t.list()->row(row)->findChildren<QAbstractButton*>())
            if (button->accessibleName().startsWith(namePrefix))
                return button;
        return nullptr;
    }
};

// The text the fields draw, against their fill, in each appearance.
TEST_F(SnippetsTabTest, TheEditorsTextFollowsALiveAppearanceSwitch)
{
    // The fields are built under light, so that dark, the first pass of the loop, is already a
    // live switch. The order dark, light, dark makes each pass a change in both directions.
    Theme::apply(Appearance::light);
    SnippetsTab& t = tab();
    click(t.addButton());
    type(t, QStringLiteral("Address"), QStringLiteral("Main Street 12"));
    for (const bool dark : {true, false, true}) {
        Theme::apply(dark ? Appearance::dark : Appearance::light);
        // Handles the events the switch has queued before the palette and the drawn pixels are
        // read.
        QCoreApplication::processEvents();
        const ThemeColors& colors = dark ? ThemeColors::dark() : ThemeColors::light();
        for (QWidget* field : {static_cast<QWidget*>(t.nameField()), static_cast<QWidget*>(t.contentField())}) {
            SCOPED_TRACE(std::string(dark ? "dark " : "light ") + field->metaObject()->className());
            EXPECT_EQ(field->palette().color(QPalette::Text), colors.primaryText);
            // Drawn in it.
            const QImage drawn = field->grab().toImage();
            const QColor text = colors.primaryText;
            // Counts the pixels drawn in the expected text color. The palette alone would not
            // prove that the text is painted with it.
            int inked = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x) {
                    const QColor p = drawn.pixelColor(x, y);
                    // A pixel counts when its three channel differences add up to less than 40.
                    // For black text, (10, 10, 10) adds up to 30 and counts, while (20, 20, 20)
                    // adds up to 60 and does not. The alpha test leaves out mostly transparent
                    // pixels, and the comparison adds 1 or 0 to the count.
                    inked += qAbs(p.red() - text.red()) + qAbs(p.green() - text.green()) + qAbs(p.blue() - text.blue()) < 40
                              && p.alpha() > 200;
                }
            // A low bar on purpose: smoothing blends many glyph edges with the fill, so the number
            // of near-exact pixels depends on the font and its rendering.
            EXPECT_GT(inked, 5);
        }
    }
    // The appearance is set for the whole process, so it is put back here. The checks above are
    // expectations, not assertions, so this line is reached even when one of them fails.
    Theme::apply(Appearance::system);
}

// Shift+Return is a line break the snippet pastes as one, never the
// invisible line separator.
TEST_F(SnippetsTabTest, ShiftReturnInTheContentTypesALineFeed)
{
    SnippetsTab& t = tab();
    click(t.addButton());
    t.contentField()->setFocus();
    QTest::keyClicks(t.contentField(), QStringLiteral("Dear"));
    QTest::keyClick(t.contentField(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(t.contentField(), QStringLiteral("team"));
    EXPECT_EQ(t.contentField()->toPlainText(), QStringLiteral("Dear\nteam"));
    // This is the check that tells the two characters apart. The plain text turns a line separator
    // into a line feed too, so the comparison above would pass with either one.
    EXPECT_FALSE(t.contentField()->document()->toRawText().contains(QChar::LineSeparator));
}

// Walks the editor from closed to adding and back by way of Cancel. The empty state, the editor
// card and the Add button trade places: while the card is open, the other two are hidden.
TEST_F(SnippetsTabTest, AddingFromTheEmptyStateAndCancelling)
{
    SnippetsTab& t = tab();
    EXPECT_EQ(t.countLabel()->text(), QStringLiteral("0 saved"));
    EXPECT_TRUE(t.emptyState()->isVisible());
    EXPECT_FALSE(t.editorCard()->isVisible());

    click(t.addButton());
    EXPECT_TRUE(t.editorCard()->isVisible());
    EXPECT_EQ(t.editorTitle()->text(), QStringLiteral("New Snippet"));
    EXPECT_FALSE(t.emptyState()->isVisible());
    EXPECT_FALSE(t.addButton()->isVisible());
    EXPECT_FALSE(t.confirmButton()->isEnabled()) << "nothing to add yet";

    type(t, QString(), QStringLiteral(" \n\t "));
    EXPECT_FALSE(t.confirmButton()->isEnabled()) << "white space is no content";

    click(t.cancelButton());
    EXPECT_FALSE(t.editorCard()->isVisible());
    EXPECT_TRUE(t.emptyState()->isVisible());
    EXPECT_TRUE(t.addButton()->isVisible());
    EXPECT_TRUE(store->pinnedItems().isEmpty());
}

// A title is trimmed, and a blank one is replaced by the first 50 characters of the content. In
// the third case the first line has 24 characters, so the title is that line, its line break and
// the next 25 characters, ending in "well ove".
TEST_F(SnippetsTabTest, ConfirmTrimsAndNamesABlankTitleAfterTheContent)
{
    struct Case {
        QString name, content, title, storedContent;
    };
    const QString longText = QStringLiteral("Line one of a long reply\nthat goes on for well over fifty characters.");
    const Case cases[] = {
        {QString(), QStringLiteral("  see you at 3  "), QStringLiteral("see you at 3"), QStringLiteral("see you at 3")},
        {QStringLiteral("  Greeting \n"), QStringLiteral("Hello!"), QStringLiteral("Greeting"), QStringLiteral("Hello!")},
        {QStringLiteral(" "), longText, longText.left(50), longText},
    };
    // One tab serves all the cases, so each confirm must also close the editor and leave the Add
    // button ready for the next click.
    SnippetsTab& t = tab();
    for (const Case& c : cases) {
        click(t.addButton());
        type(t, c.name, c.content);
        click(t.confirmButton());
        // Stops the test here if nothing was stored, because taking the last item of an empty list
        // is not allowed.
        ASSERT_FALSE(store->pinnedItems().isEmpty());
        // A new snippet goes to the end of the list, so the last item is the one just confirmed.
        EXPECT_EQ(store->pinnedItems().last().title, c.title);
        EXPECT_EQ(store->pinnedItems().last().content, c.storedContent);
        EXPECT_FALSE(t.editorCard()->isVisible());
    }
    EXPECT_EQ(t.countLabel()->text(), QStringLiteral("3 saved"));
    EXPECT_EQ(store->pinnedItems().last().title.count(QLatin1Char('\n')), 1) << "a line break in the first 50 stays";
}

// Edits the middle one of three snippets, so that a save which moved it to either end would show
// in the order of the titles.
TEST_F(SnippetsTabTest, EditingChangesOnlyTitleAndContentInPlace)
{
    store->addSnippet(QStringLiteral("First"), QStringLiteral("one"), std::nullopt);
    // The one with a color is the one edited. Without a color there would be nothing to lose, and
    // the later color check would prove little.
    store->addSnippet(QStringLiteral("Second"), QStringLiteral("two"), BoardAccentColor::teal);
    store->addSnippet(QStringLiteral("Third"), QStringLiteral("three"), std::nullopt);
    // A copy taken before the edit, so the identifier, color and creation time can be compared
    // after the stored item has changed.
    const PinnedSnippet before = store->pinnedItems().at(1);
    SnippetsTab& t = tab();

    click(rowButton(t, 1, QStringLiteral("Edit")));
    EXPECT_EQ(t.editorTitle()->text(), QStringLiteral("Edit Snippet"));
    EXPECT_EQ(t.confirmButton()->text(), QStringLiteral("Save"));
    EXPECT_EQ(t.nameField()->text(), QStringLiteral("Second"));
    EXPECT_EQ(t.contentField()->toPlainText(), QStringLiteral("two"));
    EXPECT_FALSE(t.addButton()->isVisible());

    type(t, QStringLiteral("Second, edited"), QStringLiteral("two, edited"));
    click(t.confirmButton());
    const PinnedSnippet after = store->pinnedItems().at(1);
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.title, QStringLiteral("Second, edited"));
    EXPECT_EQ(after.content, QStringLiteral("two, edited"));
    EXPECT_EQ(after.color, before.color);
    EXPECT_EQ(after.createdAt, before.createdAt);
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("First"), QStringLiteral("Second, edited"), QStringLiteral("Third")}));
    EXPECT_FALSE(t.editorCard()->isVisible());
}

// The removal goes straight to the store, not through the row's Delete button. The editor must
// then turn from editing into adding and keep the typed words, whereas Delete on the edited row
// closes it.
TEST_F(SnippetsTabTest, ASnippetDeletedElsewhereWhileEditedKeepsTheTypedText)
{
    store->addSnippet(QStringLiteral("Address"), QStringLiteral("Main Street 1"), std::nullopt);
    SnippetsTab& t = tab();
    click(rowButton(t, 0, QStringLiteral("Edit")));
    type(t, QStringLiteral("Address"), QStringLiteral("Main Street 12, second floor"));

    // The picker deletes it meanwhile.
    store->removeSnippet(idOf(QStringLiteral("Address")));
    EXPECT_TRUE(t.editorCard()->isVisible()) << "the editor stays open";
    EXPECT_EQ(t.editorTitle()->text(), QStringLiteral("New Snippet"));
    EXPECT_TRUE(t.editorNotice()->isVisible());
    EXPECT_EQ(t.contentField()->toPlainText(), QStringLiteral("Main Street 12, second floor"));

    click(t.confirmButton());
    // The old entry is gone, so the confirm has to add a new snippet; an update under the old
    // identifier would leave the list empty.
    ASSERT_EQ(store->pinnedItems().size(), 1);
    EXPECT_EQ(store->pinnedItems().first().content, QStringLiteral("Main Street 12, second floor"));
    EXPECT_FALSE(t.editorCard()->isVisible());
}

// The Add/Save button follows the content through typing, erasing, undo
// and redo: enabled while anything besides white space is there.
TEST_F(SnippetsTabTest, TheConfirmButtonFollowsEditsUndoAndRedo)
{
    store->addSnippet(QStringLiteral("Hi"), QStringLiteral("hello"), std::nullopt);
    SnippetsTab& t = tab();
    QPlainTextEdit* content = t.contentField();
    const auto key = [&](int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(content, Qt::Key(k), mods); };

    click(t.addButton());
    content->setFocus();
    EXPECT_FALSE(t.confirmButton()->isEnabled());
    QTest::keyClicks(content, QStringLiteral("  "));
    EXPECT_FALSE(t.confirmButton()->isEnabled()) << "white space is no content";
    QTest::keyClicks(content, QStringLiteral("x"));
    EXPECT_TRUE(t.confirmButton()->isEnabled());
    key(Qt::Key_Backspace);
    EXPECT_FALSE(t.confirmButton()->isEnabled()) << "the only letter went";
    // The backspace is an undo step of its own, so the first undo brings back just the letter.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(t.confirmButton()->isEnabled()) << "undo brings the letter back";
    // Typed characters join into one undo step, so this may take the spaces away along with the
    // letter. The next line therefore asks only that nothing but white space is left.
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(content->toPlainText().trimmed().isEmpty());
    EXPECT_FALSE(t.confirmButton()->isEnabled()) << "undone back to the empty form";
    // Called on the widget and not by key, since the shortcut for redo differs between platforms.
    content->redo();
    ASSERT_TRUE(content->toPlainText().contains(QLatin1Char('x')));
    EXPECT_TRUE(t.confirmButton()->isEnabled()) << "redo";
    click(t.cancelButton());

    // Editing: erase the saved text, then undo back to it.
    click(rowButton(t, 0, QStringLiteral("Edit")));
    EXPECT_TRUE(t.confirmButton()->isEnabled());
    // Selecting everything first makes the erase a single step, so one undo restores the whole
    // saved text.
    content->selectAll();
    key(Qt::Key_Backspace);
    EXPECT_FALSE(t.confirmButton()->isEnabled());
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(content->toPlainText(), QStringLiteral("hello"));
    EXPECT_TRUE(t.confirmButton()->isEnabled());
    click(t.confirmButton());
    EXPECT_EQ(store->pinnedItems().first().content, QStringLiteral("hello"));
}

// A keystroke in a long snippet reads nothing of the whole text (a count of
// whole reads stays put); Save stores exactly what was typed.
TEST_F(SnippetsTabTest, TypingInALongSnippetReadsTheWholeTextOnlyOnSave)
{
    // 20,000 lines of 23 characters plus the last 4 make 460,004 characters, enough for a whole
    // read on each key to be a real cost.
    const QString saved = QStringLiteral("line of a long snippet\n").repeated(20000) + QStringLiteral("last");
    store->addSnippet(QStringLiteral("Long"), saved, std::nullopt);
    SnippetsTab& t = tab();
    click(rowButton(t, 0, QStringLiteral("Edit")));
    QPlainTextEdit* content = t.contentField();
    // Nothing here sets the focus: opening the editor for a snippet is expected to move it to the
    // content field by itself.
    ASSERT_TRUE(waitUntil([&] { return content->hasFocus(); }));
    content->moveCursor(QTextCursor::End);

    // Taken after the editor has opened, so reads made while loading the snippet do not count.
    // Only the difference from here on matters.
    const quint64 before = PlainTextContent::wholeTextReads();
    QTest::keyClicks(content, QStringLiteral(" line"));
    QTest::keyClick(content, Qt::Key_Backspace);
    QTest::keyClick(content, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(content, QStringLiteral("end"));
    // Undo is among the keys on purpose: it changes the content by another path than typing and
    // must not read the whole text either.
    QTest::keyClick(content, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClicks(content, QStringLiteral("END"));
    EXPECT_EQ(PlainTextContent::wholeTextReads(), before) << "a keystroke read the whole text";
    EXPECT_TRUE(t.confirmButton()->isEnabled());
    // Read only after the count has been compared, so that this whole read cannot disturb the
    // result.
    const QString typed = content->toPlainText();
    // Checks the start and the end but not what lies between, so the test does not depend on how
    // much of "end" one undo takes back. The backspace has turned " line" into " lin".
    ASSERT_TRUE(typed.startsWith(saved + QStringLiteral(" lin\n")) && typed.endsWith(QStringLiteral("END")));

    click(t.confirmButton());
    ASSERT_EQ(store->pinnedItems().size(), 1);
    EXPECT_EQ(store->pinnedItems().first().content, typed);
    EXPECT_FALSE(t.editorCard()->isVisible());
}

// Works on the editor's state alone, without a window, so no widget can tell it about the
// deletion. It must find out from the store at the moment of the confirm.
TEST_F(SnippetsTabTest, ASaveThatFindsItsSnippetGoneKeepsTheEditorOpen)
{
    store->addSnippet(QStringLiteral("Gone"), QStringLiteral("soon"), std::nullopt);
    SnippetEditorState editor;
    editor.beginEditing(store->pinnedItems().first());
    editor.setContent(QStringLiteral("my careful words"));
    // Deleted between the last look and the press, without a word to the editor.
    QList<PinnedSnippet> none;
    store->setPinnedItems(none);
    // The first confirm finds no snippet under its identifier. It stores nothing, switches to
    // adding and sets the notice, so the user decides whether to add the text anew.
    EXPECT_EQ(editor.confirm(*store), SnippetEditorState::Outcome::keptAsNew);
    EXPECT_EQ(editor.mode(), SnippetEditorState::Mode::adding);
    EXPECT_EQ(editor.content(), QStringLiteral("my careful words"));
    EXPECT_EQ(editor.notice(), SnippetEditorState::deletedElsewhereNotice());
    EXPECT_TRUE(store->pinnedItems().isEmpty()) << "nothing stored behind the user's back";
    // The second confirm is an ordinary add, because the mode has changed; the typed content has
    // survived the switch.
    EXPECT_EQ(editor.confirm(*store), SnippetEditorState::Outcome::added);
    EXPECT_EQ(store->pinnedItems().first().content, QStringLiteral("my careful words"));
}

// Three deletions by a row's button, told apart by what the editor is doing: another snippet is
// being edited, this very one is, or a new one is being added. Only the second closes the editor.
TEST_F(SnippetsTabTest, DeletingTheEditedSnippetClosesTheEditorAndAnotherLeavesItAlone)
{
    store->addSnippet(QStringLiteral("A"), QStringLiteral("a"), std::nullopt);
    store->addSnippet(QStringLiteral("B"), QStringLiteral("b"), std::nullopt);
    SnippetsTab& t = tab();
    click(rowButton(t, 0, QStringLiteral("Edit")));
    click(rowButton(t, 1, QStringLiteral("Delete")));
    EXPECT_EQ(titles(), QStringList{QStringLiteral("A")});
    EXPECT_TRUE(t.editorCard()->isVisible());
    // The card being visible is not enough: the editor must still point at A and not have slipped
    // to another snippet.
    EXPECT_EQ(t.editor().editingId(), idOf(QStringLiteral("A")));

    click(rowButton(t, 0, QStringLiteral("Delete")));
    EXPECT_TRUE(titles().isEmpty());
    EXPECT_FALSE(t.editorCard()->isVisible());
    EXPECT_TRUE(t.emptyState()->isVisible());

    // An add in progress stays open when a snippet goes.
    store->addSnippet(QStringLiteral("C"), QStringLiteral("c"), std::nullopt);
    click(t.addButton());
    click(rowButton(t, 0, QStringLiteral("Delete")));
    EXPECT_TRUE(t.editorCard()->isVisible());
    EXPECT_EQ(t.editor().mode(), SnippetEditorState::Mode::adding);
}

// Sends the drag events to the list by hand, since a real drag would need the platform's own drag
// loop. Both the order in memory and the saved list are checked.
TEST_F(SnippetsTabTest, DroppingARowMovesItAndSavesTheOrder)
{
    for (const char* title : {"A", "B", "C", "D"})
        store->addSnippet(QString::fromLatin1(title), QString::fromLatin1(title).toLower(), std::nullopt);
    SnippetsTab& t = tab();
    nextTurn();
    SnippetListView* list = t.list();
    ASSERT_EQ(list->rowCount(), 4);

    // Row 0 dropped onto the lower half of row 2: it goes after C.
    ASSERT_TRUE(waitUntil([&] { return list->row(3)->geometry().top() > list->row(2)->geometry().bottom(); }));
    const QRect third = list->row(2)->geometry();
    QMimeData mime;
    // The payload is the index of the dragged row as decimal text.
    mime.setData(SnippetListView::mimeType(), QByteArray("0"));
    // Two pixels above the bottom edge lies in the lower half of row 2, which means the gap after
    // it. Gaps are counted before the row is taken out, so A moves from 0 to gap 3 and ends up at
    // index 2, giving B, C, A, D.
    const QPoint at(third.center().x(), third.bottom() - 2);
    QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &enter);
    // Qt sends moves and the drop only to a widget that accepted the enter, so a refusal here
    // would mean that no real drop could happen.
    ASSERT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &move);
    QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &drop);
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("D")}));
    // A missing value becomes an empty array, so the size check reports it and the lookups after
    // it are not reached.
    const QJsonArray saved = QJsonDocument::fromJson(defaults.dataValue(QStringLiteral("pinnedItems")).value_or(QByteArray())).array();
    ASSERT_EQ(saved.size(), 4);
    EXPECT_EQ(saved.at(2).toObject().value(QStringLiteral("title")).toString(), QStringLiteral("A"));
    // The saved sort order equals the new position, not the position A had before the move.
    EXPECT_EQ(saved.at(2).toObject().value(QStringLiteral("sortOrder")).toInt(), 2);

    // To the very end, below the last row.
    nextTurn();
    // Four rows have five gaps, 0 to 4, and 4 is the one after the last row.
    EXPECT_EQ(list->dropDestination(QPoint(5, list->height() - 1)), 4);
    // Calls the move directly with the gap just checked: B goes from the front to the end.
    t.moveSnippet(0, 4);
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("B")}));
}

// After a reorder, Tab walks the rows' buttons in the order the rows show:
// no row is made anew by a move, so the order must be set for kept rows too.
TEST_F(SnippetsTabTest, AfterAReorderTabWalksTheRowsInTheirNewOrder)
{
    for (const char* title : {"A", "B", "C", "D"})
        store->addSnippet(QString::fromLatin1(title), QString::fromLatin1(title).toLower(), std::nullopt);
    SnippetsTab& t = tab();
    nextTurn();
    ASSERT_EQ(t.list()->rowCount(), 4);
    t.moveSnippet(0, 4);
    ASSERT_EQ(titles(), (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("A")}));

    window->activateWindow();
    // Keyboard focus needs an active window, and a slow desktop may take a while to grant it, so
    // the wait is up to 30 seconds.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 30000));
    QAbstractButton* first = rowButton(t, 0, QStringLiteral("Edit"));
    ASSERT_TRUE(first);
    first->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return first->hasFocus(); }));
    QStringList walked{first->accessibleName()};
    // Four rows with two buttons each make eight stops. The first has the focus already, so seven
    // presses visit the rest.
    for (int press = 0; press < 7; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // If the focus is lost, an empty name is noted, and the comparison below shows at which
        // stop it happened.
        walked << (QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName() : QString());
    }
    EXPECT_EQ(walked, (QStringList{QStringLiteral("Edit B"), QStringLiteral("Delete B"), QStringLiteral("Edit C"),
                                   QStringLiteral("Delete C"), QStringLiteral("Edit D"), QStringLiteral("Delete D"),
                                   QStringLiteral("Edit A"), QStringLiteral("Delete A")}));
}

// Two snippets under one identifier (as an older list may hold) show a row
// each, through every later change, and no row is left behind.
TEST_F(SnippetsTabTest, SnippetsUnderOneIdentifierEachShowOneRow)
{
    store->addSnippet(QStringLiteral("One"), QStringLiteral("one"), std::nullopt);
    store->addSnippet(QStringLiteral("Other"), QStringLiteral("other"), std::nullopt);
    QList<PinnedSnippet> snippets = store->pinnedItems();
    // The copy keeps the identifier of the first snippet, which is how two entries come to share
    // one. Only the title and content are changed, so the rows can be told apart.
    PinnedSnippet twin = snippets.first();
    twin.title = QStringLiteral("Twin");
    twin.content = QStringLiteral("twin");
    snippets.insert(1, twin);
    store->setPinnedItems(snippets);
    SnippetsTab& t = tab();
    nextTurn();

    // The rows the list holds, shown or not yet gone.
    auto rowTitles = [&] {
        nextTurn();
        QStringList out;
        // Looks at the child widgets themselves and not at the list's own rows, so a row that the
        // list has dropped but that still shows would be found. Cutting five characters removes
        // "Edit " and leaves the title.
        for (QWidget* row : t.list()->findChildren<QWidget*>(QStringLiteral("snippetRow"), Qt::FindDirectChildrenOnly))
            if (!row->isHidden())
                for (QAbstractButton* button : row->findChildren<QAbstractButton*>())
                    if (button->accessibleName().startsWith(QStringLiteral("Edit ")))
                        out << button->accessibleName().mid(5);
        // Child widgets come in no promised order, so the titles are sorted, and the expected
        // lists below are written sorted as well.
        std::sort(out.begin(), out.end());
        return out;
    };
    // The cases build on one another: each change applies to the list the previous one left, on
    // the same open tab. Their order therefore matters.
    const struct {
        const char* change;
        std::function<void()> apply;
        QStringList rows; // sorted
    } cases[] = {
        {"shown", [] {}, {"One", "Other", "Twin"}},
        {"the same list again", [&] { store->setPinnedItems(store->pinnedItems()); }, {"One", "Other", "Twin"}},
        {"moved", [&] { store->moveSnippets({0}, 3); }, {"One", "Other", "Twin"}},
        {"one of the two edited",
         [&] {
             // The twin has to be picked by title, because its identifier would match both
             // entries.
             QList<PinnedSnippet> list = store->pinnedItems();
             for (PinnedSnippet& s : list)
                 if (s.title == QStringLiteral("Twin"))
                     s.title = QStringLiteral("Twin edited");
             store->setPinnedItems(list);
         },
         {"One", "Other", "Twin edited"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply();
        EXPECT_EQ(rowTitles(), c.rows);
        // The list's own count must agree with the widgets found above; a mismatch would mean a
        // row was lost or left over.
        EXPECT_EQ(t.list()->rowCount(), 3);
    }
}

// A snippet of one line of megabytes (a minified JSON document): its row
// keeps and lays out only the start of its title and of its text, all a
// row can show, and says that the line goes on.
TEST_F(SnippetsTabTest, ARowKeepsOnlyTheStartOfALongLine)
{
    // 22 characters repeated 100,000 times make a single line of 2.2 million characters.
    const QString line = QStringLiteral("{\"id\":1,\"tags\":[\"a\"]},").repeated(100000);
    // The title is cut from the same line, so the title and the text both begin with a brace and
    // the checks below serve both labels.
    store->addSnippet(line.left(20000), line, std::nullopt);
    SnippetsTab& t = tab();
    nextTurn();
    QWidget* row = t.list()->row(0);
    ASSERT_TRUE(row);
    int lines = 0;
    for (QLabel* label : row->findChildren<QLabel*>()) {
        if (!label->accessibleName().startsWith(QLatin1Char('{')))
            continue;
        ++lines;
        const QString kept = label->accessibleName();
        // At most 300 characters of the line plus the ellipsis.
        EXPECT_LE(kept.size(), 301);
        EXPECT_TRUE(kept.endsWith(QChar(0x2026))) << kept.toStdString();
        // Without the ellipsis, what is left must be the unchanged start of the line.
        EXPECT_TRUE(line.startsWith(kept.chopped(1)));
        EXPECT_LE(label->text().size(), 301);
        EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
        EXPECT_LE(label->toolTip().size(), 500);
    }
    // Proves that the loop really looked at the title and at the text. If no label had matched,
    // none of the checks inside would have run and the test would pass for nothing.
    EXPECT_EQ(lines, 2);
}

// Covers the state both switches start in, the key each one writes, and that sorting by use does
// not reorder the rows on this page.
TEST_F(SnippetsTabTest, TheSwitchesWriteTheirOwnKeysAndLeaveThisListInItsOrder)
{
    store->addSnippet(QStringLiteral("Rare"), QStringLiteral("r"), std::nullopt);
    store->addSnippet(QStringLiteral("Often"), QStringLiteral("o"), std::nullopt);
    // One recorded use puts "Often" ahead of "Rare" by usage. Without it both orders would be the
    // same, and the last check could not tell them apart.
    store->recordSnippetUse(idOf(QStringLiteral("Often")));
    SnippetsTab& t = tab();
    EXPECT_FALSE(t.mostUsedFirstRow()->isOn());
    EXPECT_TRUE(t.suggestRow()->isOn());
    click(t.mostUsedFirstRow()->toggle());
    EXPECT_EQ(stored(QStringLiteral("sortSnippetsByUsage")), QVariant(true));
    click(t.suggestRow()->toggle());
    EXPECT_EQ(stored(QStringLiteral("suggestSnippets")), QVariant(false));
    // Gives the list the chance to react to the switches before the first row is read.
    nextTurn();
    EXPECT_EQ(rowButton(t, 0, QStringLiteral("Edit"))->accessibleName(), QStringLiteral("Edit Rare"))
        << "this list keeps the manual order";
}

} // namespace
