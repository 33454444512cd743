// The snippets tab as a user meets it: the add button and the inline add
// form, reordering by dragging one row over the others, and what drags out
// of the picker carry.
#include "PickerViewFixture.h"
#include "picker/AddSnippetButton.h"
#include "picker/PickerDialogOverlay.h"
#include "picker/PickerEditors.h"
#include "picker/DialogTextEditor.h"
#include "picker/SnippetEditorDialog.h"
#include "ui/DialogButton.h"
#include "ui/DialogTextField.h"
#include "ui/DragNoticeWindow.h"
#include "ui/Toast.h"
#include "picker/PickerDragOut.h"
#include "picker/PickerSpokenNotices.h"
#include "picker/state/PickerNavState.h"
#include "picker/rows/InlineSnippetAddForm.h"
#include "ui/AppNotifications.h"
#include "ui/PlainTextContent.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalSpy>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// --- The add form's rule -------------------------------------------------------

TEST(InlineSnippetAddFormRule, SavesTrimmedTextsAndNamesAnUnnamedSnippetAfterItsContent)
{
    // More than twice the 50 characters a name is cut to, so the cut is seen in the name while the
    // content must come through whole.
    const QString longContent = QString(120, QLatin1Char('x'));
    // The expected pair is the name, then the content; nullopt means there is nothing to save.
    // Content decides that alone: a name with blank content saves nothing, while content with a
    // blank name does save.
    const struct {
        const char* what;
        QString name;
        QString content;
        std::optional<std::pair<QString, QString>> saved;
    } cases[] = {
        {"empty content", QStringLiteral("Name"), QString(), std::nullopt},
        {"blank content", QStringLiteral("Name"), QStringLiteral(" \n\t "), std::nullopt},
        {"no name: the words name themselves", QString(), QStringLiteral("  two words \n"),
         std::pair{QStringLiteral("two words"), QStringLiteral("two words")}},
        {"blanks around the name, a line break after the content", QStringLiteral(" Sig "),
         QStringLiteral("Best,\nAnn\n"), std::pair{QStringLiteral("Sig"), QStringLiteral("Best,\nAnn")}},
        {"a blank name counts as none", QStringLiteral("   "), QStringLiteral("hello"),
         std::pair{QStringLiteral("hello"), QStringLiteral("hello")}},
        {"a long content names it by its first 50 characters", QString(), longContent,
         std::pair{QString(50, QLatin1Char('x')), longContent}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InlineSnippetAddForm::saved(c.name, c.content), c.saved) << c.what;
}

// An untitled snippet or a pin of one line of megabytes is known by its
// start: the text its row gives a screen reader, and the notice of its
// removal.
TEST(SnippetRowText, AnUntitledSnippetOrAPinOfMegabytesIsKnownByItsStart)
{
    // One line of 11 characters repeated 400,000 times, 4.4 million in all, without a line break
    // at which a text could be cut early.
    const QString content = QStringLiteral("[{\"id\":1}, ").repeated(400000);
    // The title stays unset, so the row has only the content to show.
    PinnedSnippet snippet;
    snippet.id = QUuid::createUuid();
    snippet.content = content;
    const QuickPin pin = QuickPin::make(content, QDateTime::currentDateTimeUtc());
    const struct {
        const char* what;
        NavigableRow row;
        QString notice;
    } rows[] = {
        {"a snippet", NavigableRow(snippet), QStringLiteral("Removed snippet \u201C")},
        {"a pin", NavigableRow(pin), QStringLiteral("Unpinned \u201C")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const QString text = r.row.displayText();
        // At most 500 characters of the content and the ellipsis. Chopping that one character off
        // must leave an exact start of the content.
        EXPECT_LE(text.size(), 501);
        EXPECT_TRUE(text.endsWith(QChar(0x2026)));
        EXPECT_TRUE(content.startsWith(text.chopped(1)));
        // A spoken notice quotes less than the row: 40 characters. They end 7 characters into the
        // fourth repeat (3 x 11 + 7), not on a blank, so trimming would not change the expected
        // text.
        EXPECT_EQ(PickerSpokenNotices::removed(r.row), r.notice + content.left(40) + QStringLiteral("\u2026\u201D"));
    }

    // A text under the limit comes through unchanged and gets no ellipsis.
    snippet.content = QStringLiteral("short");
    EXPECT_EQ(NavigableRow(snippet).displayText(), QStringLiteral("short"));
    EXPECT_EQ(NavigableRow(QuickPin::make(QStringLiteral("short"), QDateTime::currentDateTimeUtc())).displayText(),
              QStringLiteral("short"));
}

// Save follows the content while the user types into a long text, and a
// keystroke reads nothing of the whole text (a count of whole reads stays).
TEST(InlineSnippetAddFormKeys, SaveFollowsTheContentWithoutReadingTheWholeTextPerKey)
{
    // The form works here without a picker or a store, so what it would save is seen only in its
    // saveRequested signal.
    InlineSnippetAddForm form;
    QPlainTextEdit* content = form.contentEditor();
    EXPECT_FALSE(form.saveButton()->isEnabled());
    // 60,000 characters and all of them blank: a search for content finds nothing early, which
    // makes this the costly case for the rule of the Save button.
    content->setPlainText(QStringLiteral("  \n").repeated(20000));
    EXPECT_FALSE(form.saveButton()->isEnabled()) << "blank lines are no content";
    // setPlainText() leaves the cursor at the start. Typing at the end puts the first real
    // characters behind all the blank lines.
    content->moveCursor(QTextCursor::End);
    // A running count, taken after the text is loaded so that loading is left out. Just the keys
    // pressed up to the comparison below may add to it, and none of them should.
    const quint64 before = PlainTextContent::wholeTextReads();
    QTest::keyClicks(content, QStringLiteral("ok"));
    EXPECT_TRUE(form.saveButton()->isEnabled());
    // Two Backspaces take "ok" away again, which leaves only blanks, so the button has to go back
    // to disabled.
    QTest::keyClick(content, Qt::Key_Backspace);
    QTest::keyClick(content, Qt::Key_Backspace);
    EXPECT_FALSE(form.saveButton()->isEnabled());
    // Undo changes the text without a character being typed, so the button must follow the
    // document and not the keys.
    QTest::keyClick(content, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(form.saveButton()->isEnabled());
    EXPECT_EQ(PlainTextContent::wholeTextReads(), before) << "a keystroke read the whole text";

    // Saving may read the whole text, so it comes after the count is compared. The second argument
    // is the content; the blank lines in front of it must be trimmed away.
    QSignalSpy saved(&form, &InlineSnippetAddForm::saveRequested);
    form.saveButton()->click();
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.first().at(1).toString(), content->toPlainText().trimmed());
}

// Plays whole drags without a real pointer: dragRow() starts one and runs the test's own function
// in place of the system's drag, and inside that function passOver() and dropOn() send the list
// the events a drag would bring. order() reads the store in memory and storedOrder() what was
// saved, so a step that was not saved shows as a difference between them.
class SnippetsTabTest : public ::testing::Test, protected PickerViewFixture {
protected:
    void openSnippets(const QStringList& titles)
    {
        // The content follows from the title, "A" giving "a text", and tests further down count on
        // that. The library is saved as well as set, so that storedOrder() agrees with order()
        // from the start.
        QList<PinnedSnippet> library;
        for (const QString& title : titles)
            library.append(snippet(title, title.toLower() + QStringLiteral(" text")));
        store->setPinnedItems(library);
        store->savePinnedItems();
        open();
        model().chooseTab(PickerTab::snippets);
    }
    QStringList order() const
    {
        QStringList out;
        for (const PinnedSnippet& s : store->pinnedItems())
            out.append(s.title);
        return out;
    }
    QStringList storedOrder()
    {
        // What the next start of the program finds.
        ClipboardManager reloaded(
            ClipboardManager::Services{&pasteboard, &front, &defaults, &clock, dir.path(), quietStoreTimings()});
        // This second manager uses the same folder and services as the fixture's store but has no
        // items of its own, so what it lists can only come from what was saved.
        reloaded.loadPinnedItems();
        QStringList out;
        for (const PinnedSnippet& s : reloaded.pinnedItems())
            out.append(s.title);
        return out;
    }

    // Presses on row `row` and moves the pointer far enough to drag it; the
    // drag runs `during` and ends as it returns.
    void dragRow(int row, const std::function<Qt::DropAction(QDrag&)>& during)
    {
        // The runner stays set after this function returns, so it holds `during` by value. It also
        // notes the offered actions for the test to check afterwards.
        list().dragOut().setRunner([this, during](QDrag& drag, Qt::DropActions actions) {
            offered = actions;
            return during(drag);
        });
        const QPoint from = rowCenter(row);
        hover(row);
        QTest::mousePress(list().viewport(), Qt::LeftButton, Qt::NoModifier, from);
        // A move event names no button of its own but lists the left one as held. Without that it
        // would be a plain hover and start no drag.
        QMouseEvent move(QEvent::MouseMove, from + QPoint(0, 5), list().viewport()->mapToGlobal(from + QPoint(0, 5)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        // sendEvent() returns only once the event is handled, and the runner is called within it.
        // When dragRow() returns the drag is over, so tests can check its outcome on the next
        // line.
        QCoreApplication::sendEvent(list().viewport(), &move);
    }
    // The drag passes over the row showing `title`: entered, then moved in.
    bool passOver(const QMimeData* data, const QString& title)
    {
        // The row is looked up on each call, since an earlier step of the same drag may have moved
        // it.
        const QPoint at = rowCenter(rowOf(title));
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list().viewport(), &enter);
        // Enter comes before move, as in a real drag. The answer is taken from the move, which
        // tells whether a drop would be accepted at that spot.
        QDragMoveEvent move(at + QPoint(0, 1), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list().viewport(), &move);
        return move.isAccepted();
    }
    // The actions offered by the latest drag, written by the runner in dragRow().
    Qt::DropActions offered;
    bool dropOn(const QMimeData* data, const QString& title)
    {
        // Only the drop is sent, without another enter, so it cannot cause a further reordering
        // step. A drop event starts out ignored, so true means that the list took it.
        QDropEvent drop(QPointF(rowCenter(rowOf(title))), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list().viewport(), &drop);
        return drop.isAccepted();
    }
};

// --- Adding inline ---------------------------------------------------------------

TEST_F(SnippetsTabTest, TheAddButtonOpensTheFormWhichAddsTheSnippetLastAndCloses)
{
    openSnippets({QStringLiteral("A")});
    AddSnippetButton* button = list().addSnippetButton();
    ASSERT_TRUE(button && button->isVisible());
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Add Snippet"));
    QTest::mouseClick(button, Qt::LeftButton);
    // The form's row stands where the button's row was: the list shows "New snippet" in place of
    // "Add Snippet" and not both.
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("A"), QStringLiteral("New snippet")}));
    InlineSnippetAddForm* form = list().addSnippetForm();
    ASSERT_TRUE(form && form->isVisible());
    EXPECT_FALSE(button->isVisible());
    // The form is a widget laid over the list, so its place has to match the row kept for it. Its
    // centre goes through global coordinates into those of the viewport, in which entryRect() is
    // given.
    EXPECT_TRUE(list().entryRect(rowOf(QStringLiteral("New snippet")))
                    .contains(list().viewport()->mapFromGlobal(form->mapToGlobal(form->rect().center()))));
    EXPECT_FALSE(form->saveButton()->isEnabled()) << "nothing to save yet";

    form->contentEditor()->setPlainText(QStringLiteral("  "));
    EXPECT_FALSE(form->saveButton()->isEnabled());
    form->nameField()->setText(QStringLiteral(" Sign-off "));
    form->contentEditor()->setPlainText(QStringLiteral("Best,\nAnn\n"));
    ASSERT_TRUE(form->saveButton()->isEnabled());
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);

    // The name " Sign-off " is stored trimmed, and the content loses its last line break but keeps
    // the one inside. The new snippet goes after "A".
    ASSERT_EQ(order(), (QStringList{QStringLiteral("A"), QStringLiteral("Sign-off")}));
    EXPECT_EQ(store->pinnedItems().last().content, QStringLiteral("Best,\nAnn"));
    EXPECT_FALSE(store->pinnedItems().last().color);
    EXPECT_EQ(storedOrder(), order()) << "saved at once";
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("A"), QStringLiteral("Sign-off"), QStringLiteral("Add Snippet")}));
    EXPECT_TRUE(button->isVisible());
}

TEST_F(SnippetsTabTest, CancelSavesNothingAndTheNextFormStartsEmpty)
{
    // An empty library still offers the button, so the first snippet can be added from here.
    openSnippets({});
    QTest::mouseClick(list().addSnippetButton(), Qt::LeftButton);
    InlineSnippetAddForm* form = list().addSnippetForm();
    ASSERT_TRUE(form);
    form->contentEditor()->setPlainText(QStringLiteral("draft"));
    // Another tab and back: the open form keeps what was typed.
    model().chooseTab(PickerTab::clipboard);
    model().chooseTab(PickerTab::snippets);
    // The same pointer shows that the form was kept through the change of tab and not rebuilt with
    // its text copied over.
    ASSERT_EQ(list().addSnippetForm(), form);
    EXPECT_EQ(form->contentEditor()->toPlainText(), QStringLiteral("draft"));

    QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(store->pinnedItems().isEmpty());
    // The button's row is first again, so neither a snippet nor the form is left above it.
    EXPECT_EQ(shown().first(), QStringLiteral("Add Snippet"));
    QTest::mouseClick(list().addSnippetButton(), Qt::LeftButton);
    // The form is fetched from the list again: the one that was cancelled may be gone, so the old
    // pointer is no longer used.
    ASSERT_TRUE(list().addSnippetForm());
    EXPECT_TRUE(list().addSnippetForm()->contentEditor()->toPlainText().isEmpty());
}

TEST_F(SnippetsTabTest, TheOpenedFormTakesTheKeyboardAndTabGoesRoundItsControlsToSave)
{
    openSnippets({QStringLiteral("A")});
    QTest::mouseClick(list().addSnippetButton(), Qt::LeftButton);
    InlineSnippetAddForm* form = list().addSnippetForm();
    ASSERT_TRUE(form);
    // The focus may arrive some turns of the event loop after the click, so it is waited for.
    ASSERT_TRUE(waitUntil([&] { return form->nameField()->hasFocus(); })) << "typing can start at once";

    // Typed and tabbed through the picker window, as the keyboard does.
    const auto type = [this](const char* text) {
        // Sent to the window and not to the field, so that the picker's own key handling comes
        // first. A key it took for itself would then be missing from the form.
        for (const char* c = text; *c; ++c)
            QTest::keyClick(window(), *c);
    };
    type("Sig");
    // The stops are name, content, Cancel, Save and then name again. In the content editor Tab
    // must move on as well, although a plain text editor would by default insert a tab character.
    key(Qt::Key_Tab);
    EXPECT_TRUE(form->contentEditor()->hasFocus());
    type("Best");
    key(Qt::Key_Tab);
    EXPECT_TRUE(form->cancelButton()->hasFocus());
    key(Qt::Key_Tab);
    EXPECT_TRUE(form->saveButton()->hasFocus());
    key(Qt::Key_Tab);
    EXPECT_TRUE(form->nameField()->hasFocus()) << "round again, not on to the tabs";
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(form->saveButton()->hasFocus());
    // On a button a digit is no paste of a snippet.
    key(Qt::Key_1);
    EXPECT_TRUE(form->saveButton()->hasFocus());
    EXPECT_EQ(picker->navState().activeTab(), PickerTab::snippets);
    EXPECT_EQ(list().addSnippetForm(), form);
    // Pasting a snippet would write to the pasteboard, so a count of zero shows that the digit
    // pasted nothing.
    EXPECT_EQ(pasteboard.writeCount(), 0);

    // Save still has the focus after the digit, so Return presses it.
    key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return store->pinnedItems().size() == 2; }));
    const auto added = std::find_if(store->pinnedItems().begin(), store->pinnedItems().end(),
                                    [](const PinnedSnippet& s) { return s.title == QStringLiteral("Sig"); });
    ASSERT_NE(added, store->pinnedItems().end());
    EXPECT_EQ(added->content, QStringLiteral("Best"));
    // Waited for apart from the new snippet, because the form may close later than the store takes
    // the item.
    ASSERT_TRUE(waitUntil([&] { return !list().addSnippetForm(); }));

    // The form gone, the keys are the picker's again.
    key(Qt::Key_Tab);
    EXPECT_NE(picker->navState().activeTab(), PickerTab::snippets);
}

// --- Editing --------------------------------------------------------------------

// The row's edit button opens the editor with the keyboard in its name, as
// the other editors take it: what the user types at once is not lost.
TEST_F(SnippetsTabTest, TheEditButtonOpensTheEditorWithTheKeyboardInIt)
{
    openSnippets({QStringLiteral("Greeting")});
    ASSERT_TRUE(clickButton(rowOf(QStringLiteral("Greeting")), RowButton::edit));
    // Looks the dialog up on each call and gives null when none is open or it is of another kind.
    // The waits can therefore run before it appears and after it closes.
    const auto editor = [&] { return qobject_cast<SnippetEditorDialog*>(view().dialogOverlay()->dialog()); };
    ASSERT_TRUE(waitUntil([&] { return editor() && editor()->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return editor()->nameField()->hasFocus(); })) << "typing can start at once";

    // Typed after the title already there: "Greeting" becomes "Greeting card", so the cursor must
    // stand at the end with nothing selected. The byte array leaves out the terminating zero that
    // a loop over a bare string literal would send as one more key.
    for (const char c : QByteArrayLiteral(" card"))
        QTest::keyClick(window(), c);
    EXPECT_EQ(editor()->titleDraft(), QStringLiteral("Greeting card"));
    editor()->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return store->pinnedItems().first().title == QStringLiteral("Greeting card"); }));
    EXPECT_EQ(store->pinnedItems().first().content, QStringLiteral("greeting text"));
}

// Saving a snippet deleted meanwhile (from the settings window) keeps the
// dialog and what was typed in it, says why, and the next save keeps the
// texts as a new snippet.
TEST_F(SnippetsTabTest, SavingASnippetDeletedMeanwhileKeepsTheTypedTextForANewSnippet)
{
    openSnippets({QStringLiteral("Greeting"), QStringLiteral("Other")});
    // Kept to tell the snippet saved later from the one deleted, since both have the title
    // "Greeting".
    const QUuid gone = store->pinnedItems().first().id;
    ASSERT_TRUE(clickButton(rowOf(QStringLiteral("Greeting")), RowButton::edit));
    const auto editor = [&] { return qobject_cast<SnippetEditorDialog*>(view().dialogOverlay()->dialog()); };
    ASSERT_TRUE(waitUntil([&] { return editor() && editor()->isVisible(); }));
    // Held to check that the very same dialog is still open after the first save and not a new one
    // with the text filled in.
    SnippetEditorDialog* shown = editor();
    shown->contentEditor()->setPlainText(QStringLiteral("typed with care"));
    // Removed straight from the store while the dialog is open, so the dialog still holds an id
    // that the store no longer knows.
    store->removeSnippet(gone);

    shown->saveButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(editor(), shown) << "the dialog stays";
    EXPECT_EQ(shown->contentDraft(), QStringLiteral("typed with care"));
    EXPECT_TRUE(shown->noticeLabel()->isVisible());
    EXPECT_EQ(shown->noticeLabel()->text(), PickerEditors::deletedMeanwhileNotice());
    EXPECT_EQ(order(), QStringList{QStringLiteral("Other")}) << "nothing brought back yet";

    // The same button now does something else: the first press only showed the notice, this one
    // adds a snippet and closes the dialog.
    shown->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !editor(); }));
    ASSERT_EQ(store->pinnedItems().size(), 2);
    const auto kept = std::find_if(store->pinnedItems().begin(), store->pinnedItems().end(),
                                   [](const PinnedSnippet& s) { return s.title == QStringLiteral("Greeting"); });
    ASSERT_NE(kept, store->pinnedItems().end());
    // Same title, new id: the texts are kept as a snippet of their own, and the deleted one does
    // not come back.
    EXPECT_NE(kept->id, gone);
    EXPECT_EQ(kept->content, QStringLiteral("typed with care"));
}

// --- Reordering by drag ----------------------------------------------------------

TEST_F(SnippetsTabTest, ADraggedSnippetTakesThePlaceOfEachRowItEntersAndTheOrderIsKept)
{
    // Each row entered is one step. A over B turns A B C D into B A C D, then over C into B C A D.
    // D over B takes B's place and pushes B and C down: A D B C. Entering its own row changes
    // nothing.
    const struct {
        const char* dragged;
        QStringList over;
        bool byUse;
        QStringList expected;
    } cases[] = {
        {"A", {QStringLiteral("B"), QStringLiteral("C")}, false, {"B", "C", "A", "D"}},
        {"D", {QStringLiteral("B")}, false, {"A", "D", "B", "C"}},
        {"D", {QStringLiteral("A")}, false, {"D", "A", "B", "C"}},
        {"B", {QStringLiteral("B")}, false, {"A", "B", "C", "D"}},
        // Listed by use, a drag never reorders.
        {"A", {QStringLiteral("C")}, true, {"A", "B", "C", "D"}},
    };
    for (const auto& c : cases) {
        // Set before the list is filled and opened, so each case starts in its own way of sorting.
        // The settings are read, changed in one field and written back, which leaves the others as
        // they were.
        StoreSettings settings = store->settings();
        settings.sortSnippetsByUsage = c.byUse;
        store->setSettings(settings);
        openSnippets({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
        bool dropped = false;
        QString carried;
        dragRow(rowOf(QString::fromLatin1(c.dragged)), [&](QDrag& drag) {
            // Copied out while the drag runs, as its data may be gone when dragRow() returns.
            carried = drag.mimeData()->text();
            for (const QString& title : c.over)
                EXPECT_TRUE(passOver(drag.mimeData(), title)) << "our own snippet drag is taken";
            // The row is found where it stands now. In the first case C has already moved up to
            // second place when A is dropped on it, and the drop must leave the order as it is.
            dropped = dropOn(drag.mimeData(), c.over.last());
            return Qt::CopyAction;
        });
        EXPECT_EQ(carried, QString::fromLatin1(c.dragged).toLower() + QStringLiteral(" text"))
            << "the drag also carries the text to other programs";
        EXPECT_TRUE(dropped);
        EXPECT_EQ(order(), c.expected) << c.dragged;
        EXPECT_EQ(storedOrder(), c.expected) << "each step is saved at once";
        EXPECT_TRUE(picker->window()->isVisible()) << "reordering keeps the picker open";
        // Only a copy is offered, so a program that takes the text cannot ask for a move.
        EXPECT_EQ(offered, Qt::CopyAction);
        // The model must not go on holding the id after the drag, or a later drag from elsewhere
        // could be taken for this one.
        EXPECT_FALSE(model().draggedSnippetId());
    }
}

TEST_F(SnippetsTabTest, ADragThatEndsOutsideForgetsTheSnippetAndForeignDropsAreRefused)
{
    openSnippets({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // No drop is sent here. The step made on entering B, from A B C to B A C, is already in the
    // store and is not taken back.
    dragRow(rowOf(QStringLiteral("A")), [&](QDrag& drag) {
        EXPECT_TRUE(passOver(drag.mimeData(), QStringLiteral("B")));
        return Qt::IgnoreAction; // let go outside every row
    });
    ASSERT_EQ(order(), (QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")}))
        << "the order reached on the way stays";
    EXPECT_FALSE(model().draggedSnippetId());

    // Text from another program, even one that looks like ours.
    QMimeData foreign;
    foreign.setText(QStringLiteral("hello"));
    // The data has the format of a snippet row and the id of a snippet in the list, and still has
    // to be refused: the format alone does not make a drag ours.
    foreign.setData(PickerDragOut::snippetRowType(), store->pinnedItems().at(2).id.toByteArray());
    EXPECT_FALSE(passOver(&foreign, QStringLiteral("B")));
    EXPECT_FALSE(dropOn(&foreign, QStringLiteral("B")));
    // Calls the model directly, past the checks of the list: with no dragged snippet set, entering
    // a row moves nothing.
    model().snippetDragEntered(store->pinnedItems().at(0).id);
    EXPECT_EQ(order(), (QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")}));
}

// --- Dragging out --------------------------------------------------------------

TEST_F(SnippetsTabTest, AHistoryRowDragsItsWholeTextAsACopyAndThePickerCloses)
{
    // Compared in full below, so a text shortened for showing or for the drag picture would not
    // pass as the carried one.
    const QString longText = QString(250, QLatin1Char('w'));
    store->setItems({text(longText)});
    open();
    // The notifications object is shared, so the spy is set up just before the drag and counts
    // only what follows. One dismissal is expected, not one per step of the drag.
    QSignalSpy dismissed(&AppNotifications::shared(), &AppNotifications::dismissPicker);
    QString carried;
    dragRow(0, [&](QDrag& drag) {
        carried = drag.mimeData()->text();
        EXPECT_FALSE(drag.pixmap().isNull()) << "one picture follows the pointer";
        return Qt::CopyAction;
    });
    EXPECT_EQ(carried, longText);
    EXPECT_EQ(offered, Qt::CopyAction);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_FALSE(picker->window()->isVisible()) << "the picker closes once the drag is over";
    EXPECT_EQ(store->items().size(), 1) << "a copy takes nothing away";
}

// A selection of several items goes out as one drag of them all, with or
// without a picture among them: the texts joined are on the clipboard
// before the drop, and once the drag is over a notice says they are ready.
TEST_F(SnippetsTabTest, ASelectionDragsEveryItemAndPutsTheTextsOnTheClipboard)
{
    // A 4 x 4 picture, small enough to compare by its size once it is read back from the file the
    // drag offers.
    const ClipboardItem picture = ClipboardItem::makeImage(ImageHandle::fromImage([] {
        QImage red(4, 4, QImage::Format_ARGB32);
        red.fill(Qt::red);
        return red;
    }()));
    // `files` is the number of URLs expected. A picture travels as a file and the texts as one
    // joined text, so the second case must offer no URL.
    const struct {
        const char* what;
        QList<ClipboardItem> items;
        int files;
    } cases[] = {
        {"a picture between two texts", {text(QStringLiteral("first")), picture, text(QStringLiteral("second"))}, 1},
        {"texts alone", {text(QStringLiteral("first")), text(QStringLiteral("second"))}, 0},
    };
    // The toast object is shared by the whole process, so both sets of timings are remembered here
    // and put back at the end. Otherwise the values used here would carry over into later tests.
    const Toast::Timings noticeTimings = Toast::shared().timings(Toast::Style::dragNotice);
    const Toast::Timings checkmarkTimings = Toast::shared().timings();
    // A checkmark toast without time replaces a notice at once, and goes.
    const auto clearToasts = [&] {
        // The order matters: the zero timings must be set before the toast is shown, and the usual
        // ones return only when no window is left.
        Toast::shared().setTimings({0, 0, 0});
        Toast::show(QString());
        QTRY_VERIFY_WITH_TIMEOUT(!Toast::shared().shownWindow(), 30000);
        Toast::shared().setTimings(checkmarkTimings);
    };
    Toast::shared().setTimings({0, 60000, 0}, Toast::Style::dragNotice);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared before each case, so the notice found at its end comes from this case's drag and
        // not from the one before.
        clearToasts();
        store->setItems(c.items);
        open();
        // Set before the drag starts, so that the picture's file is written inside the test's own
        // folder.
        list().dragOut().setTempDir(dir.path() + QStringLiteral("/drag"));
        for (int row = 0; row < c.items.size(); ++row)
            click(row, Qt::ControlModifier);
        ASSERT_EQ(model().selectedIds().size(), c.items.size());

        // Taken after the selection is made and before the drag, so that a write counted in the
        // runner belongs to the drag.
        const int writesBefore = pasteboard.writeCount();
        QList<QUrl> urls;
        QString text;
        QString onClipboard;
        // Row 1 is one of the chosen rows, and dragging it takes the whole selection along.
        dragRow(1, [&](QDrag& drag) {
            urls = drag.mimeData()->urls();
            text = drag.mimeData()->text();
            // Read inside the runner, that is before any drop. If nothing has been written by then
            // the text stays empty and the check below fails.
            onClipboard = pasteboard.writeCount() > writesBefore ? writtenText() : QString();
            return Qt::CopyAction;
        });
        // Asserted, because the next check reads the first URL whenever a file is expected.
        ASSERT_EQ(urls.size(), c.files);
        if (c.files)
            EXPECT_EQ(QImage(urls.first().toLocalFile(), "PNG").size(), QSize(4, 4));
        // The picture between the texts adds no empty line, so both cases give the same joined
        // text.
        EXPECT_EQ(text, QStringLiteral("first\nsecond"));
        EXPECT_EQ(onClipboard, QStringLiteral("first\nsecond")) << "on the clipboard before the drop";
        EXPECT_TRUE(model().selectedIds().isEmpty());
        // The notice may appear only some turns of the event loop after the drag, so it is waited
        // for.
        QTRY_VERIFY_WITH_TIMEOUT(Toast::shared().dragNotice(), 30000);
        EXPECT_EQ(Toast::shared().dragNotice()->message(), PickerDragOut::textReadyMessage());
    }
    EXPECT_EQ(PickerDragOut::textReadyMessage(), QStringLiteral("Text ready \u2014 press Ctrl+V to paste"));
    Toast::shared().setTimings(noticeTimings, Toast::Style::dragNotice);
    clearToasts();
}

TEST_F(SnippetsTabTest, PinsAndSnippetsDragTheirText)
{
    store->setQuickPins({pin(QStringLiteral("pinned words"))});
    store->setItems({text(QStringLiteral("x"))});
    open();
    QString carried;
    dragRow(rowOf(QStringLiteral("pinned words")), [&](QDrag& drag) {
        carried = drag.mimeData()->text();
        // A pin's drag must not carry the format that marks a snippet row; it goes out as text.
        EXPECT_FALSE(drag.mimeData()->hasFormat(PickerDragOut::snippetRowType()));
        return Qt::CopyAction;
    });
    EXPECT_EQ(carried, QStringLiteral("pinned words"));
}

} // namespace
