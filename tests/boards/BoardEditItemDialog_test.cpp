// The edit dialog in the board panel, drawn offscreen: opened from a row,
// the choices and save title it shows for a text, saving in each way,
// closing without change, and the keyboard it takes and gives back.
#include "PanelViewFixture.h"
#include "boards/panel/BoardEditItemDialog.h"
#include "boards/panel/BoardItemRow.h"
#include "boards/panel/HighlightedTextEditor.h"
#include "boards/panel/SplitChoiceRadio.h"
#include "boards/ui/BoardItemListView.h"
#include "boards/ui/BoardOverlayView.h"
#include "boards/panel/FocusableBoardPanel.h"
#include "ui/DialogButton.h"
#include "ui/DisplayBreaks.h"
#include "WatchedClipboardInstalled.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QVBoxLayout>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Drives the edit dialog inside a shown panel and checks what reaches the session, the toasts and
// the keyboard. `openFromRow` opens it for one row and returns once the editor has focus. Tests
// then change the text by key or by `setText`, pick a split and save or cancel. `expectClosed`
// checks that the dialog is hidden, that the panel state holds no dialog and that the keyboard is
// given back. The text decides which splits are offered, and the chosen mode decides how many
// items replace the edited one. Items are addressed by index, so a case that splits an item shifts
// those behind it.
class EditDialog : public PanelViewFixture {
protected:
    void SetUp() override
    {
        PanelViewFixture::SetUp();
        buildView();
        panel->resize(560, 640);
        // The edited item sits between two others, so a result put in the wrong place shows up in
        // `contents`.
        session->addItems({"before", "the item", "after"});
        // A label set by hand, which later tests expect to survive an edit that keeps the item
        // whole.
        session->setCustomLabel(session->items()[1].id, QStringLiteral("mine"));
        showPanel();
        dialog = view->editItemDialog();
    }

    // The way the user opens it: a row's pencil or its "Edit" menu entry.
    void openFromRow(int index)
    {
        BoardItemRow* row = view->itemList()->rows().at(index);
        // Signals are public in Qt, so emitting this one stands in for the pencil or the menu
        // entry without finding either on screen.
        Q_EMIT row->editRequested();
        ASSERT_TRUE(dialog->isVisible());
        // Both waits are needed because focus arrives through the event loop. Keys sent to the
        // focused widget before then would go elsewhere.
        QTRY_VERIFY_WITH_TIMEOUT(panel->holdsKeyboard(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->editor()->hasFocus(), 30000);
    }
    // Lists the contents in board order, so one comparison covers text, count and position.
    QStringList contents() const
    {
        QStringList out;
        for (const BoardItem& item : session->items())
            out << item.content;
        return out;
    }
    // The panel may give the keyboard back a little later, so that check waits while the other two
    // must hold at once.
    void expectClosed()
    {
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(view->state().currentDialog(), BoardPanelState::Dialog::none);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->holdsKeyboard(), 30000);
    }

    BoardEditItemDialog* dialog = nullptr;
};

TEST_F(EditDialog, SplittingByParagraphsPutsTheItemsInTheItemsPlace)
{
    EXPECT_FALSE(dialog->isVisible());
    openFromRow(1);
    EXPECT_EQ(view->state().currentDialog(), BoardPanelState::Dialog::edit);
    EXPECT_EQ(dialog->text(), "the item");
    EXPECT_EQ(dialog->splitMode(), PasteSplitMode::single);
    // A single line cannot be split, so no choices are offered.
    EXPECT_FALSE(dialog->choiceSection()->isVisibleTo(dialog));

    // Typed into the editor that holds the keyboard.
    dialog->editor()->selectAll();
    QTest::keyClicks(dialog->editor(), "Hello");
    QTest::keyClick(dialog->editor(), Qt::Key_Return);
    QTest::keyClicks(dialog->editor(), "world");
    // Two Returns in a row leave a blank line, which separates paragraphs. The single Return after
    // "Hello" stays inside its paragraph.
    QTest::keyClick(dialog->editor(), Qt::Key_Return);
    QTest::keyClick(dialog->editor(), Qt::Key_Return);
    QTest::keyClicks(dialog->editor(), "Second");
    EXPECT_EQ(dialog->text(), "Hello\nworld\n\nSecond");
    ASSERT_TRUE(dialog->paragraphsChoice()->isVisibleTo(dialog));
    // The paragraphs are "Hello\nworld" and "Second". Counted by lines the same text would give 3.
    EXPECT_EQ(dialog->paragraphsChoice()->label(), "Split into 2 items");
    EXPECT_EQ(dialog->saveButton()->text(), "Save");
    click(dialog->paragraphsChoice());
    EXPECT_EQ(dialog->splitMode(), PasteSplitMode::paragraphs);
    // The editor has a split mode of its own, which has to follow the dialog's choice.
    EXPECT_EQ(dialog->editor()->splitMode(), PasteSplitMode::paragraphs);
    EXPECT_EQ(dialog->saveButton()->text(), "Save 2 items");
    click(dialog->saveButton());

    EXPECT_EQ(contents(), (QStringList{"before", "Hello\nworld", "Second", "after"}));
    EXPECT_EQ(toasts, QStringList{"Item updated"});
    expectClosed();
    // Closing puts the mode back to single, so a split chosen for one item does not carry over to
    // the next.
    EXPECT_EQ(dialog->splitMode(), PasteSplitMode::single);
}

// Ctrl+V in the edit dialog takes another program's copy as the clipboard
// watch read it, not through Qt's clipboard; a copy of our own is pasted
// from Qt's clipboard as before.
TEST_F(EditDialog, CtrlVPastesAnotherProgramsCopyAsTheClipboardWatchReadIt)
{
    // Makes the fixture's pasteboard the watched clipboard until this object goes out of scope at
    // the end of the test.
    const WatchedClipboardInstalled installed(pasteboard);
    openFromRow(1);
    HighlightedTextEditor* editor = dialog->editor();
    editor->moveCursor(QTextCursor::End);
    // Qt's clipboard holds a different text, so the pasted words tell which source was used.
    QApplication::clipboard()->setText(QStringLiteral(" from Qt"));
    PasteboardContents copied;
    copied.types = {QStringLiteral("text/plain")};
    copied.text = QStringLiteral(" watched\r\nnext");
    pasteboard.simulateCopy(copied);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    // The carriage return is dropped on the way in, so the pasted line end is a single line feed.
    EXPECT_EQ(editor->text(), QStringLiteral("the item watched\nnext"));

    PasteboardPayload own;
    own.setPlainText(QStringLiteral("ours"));
    // This write makes the newest copy our own but leaves Qt's clipboard as it was. The paste
    // therefore gives " from Qt" and not "ours".
    pasteboard.write(own);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), QStringLiteral("the item watched\nnext from Qt"));
}

TEST_F(EditDialog, TheChoicesAndTheSaveTitleFollowTheText)
{
    openFromRow(1);
    // A split by paragraphs is offered only when it gives several items and differs from the split
    // by lines. "a\n\nb\n\nc" has 3 of each, so only lines are offered; "p1\np1 more\n\np2" has 2
    // paragraphs and 3 lines, so both are.
    const struct {
        QString text;
        bool section;
        QString paragraphs; // label when offered, else empty
        QString paragraphsDetail;
        QString lines;
        bool canSave;
    } cases[] = {
        {"one line", false, {}, {}, {}, true},
        {"", false, {}, {}, {}, false},
        {" \n\t\n ", false, {}, {}, {}, false},
        {"a\nb\nc", true, {}, {}, "Split into 3 items", true},
        {"a\n\nb\n\nc", true, {}, {}, "Split into 3 items", true},
        {"## A\nx\n## B\ny", true, "Split into 2 items", "Each paragraph or ## header starts a new item",
         "Split into 4 items", true},
        {"p1\np1 more\n\np2", true, "Split into 2 items", "One per paragraph (blank lines separate them)",
         "Split into 3 items", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        dialog->setText(c.text);
        // Asks whether the section would show within the dialog, whatever the state of the
        // dialog's own parents.
        EXPECT_EQ(dialog->choiceSection()->isVisibleTo(dialog), c.section);
        EXPECT_EQ(dialog->keepChoice()->isVisibleTo(dialog), c.section);
        EXPECT_EQ(dialog->keepChoice()->label(), "Save as 1 item");
        EXPECT_EQ(dialog->paragraphsChoice()->isVisibleTo(dialog), !c.paragraphs.isEmpty());
        if (!c.paragraphs.isEmpty()) {
            EXPECT_EQ(dialog->paragraphsChoice()->label(), c.paragraphs);
            // The detail text depends on the content: it mentions headers when ## lines start the
            // items, and blank lines otherwise.
            EXPECT_EQ(dialog->paragraphsChoice()->detail(), c.paragraphsDetail);
        }
        EXPECT_EQ(dialog->linesChoice()->isVisibleTo(dialog), !c.lines.isEmpty());
        if (!c.lines.isEmpty()) {
            EXPECT_EQ(dialog->linesChoice()->label(), c.lines);
        }
        // Empty text and text of white space alone cannot be saved.
        EXPECT_EQ(dialog->saveButton()->isEnabled(), c.canSave);
    }
    // An empty editor shows what belongs in it.
    dialog->setText(QString());
    EXPECT_EQ(dialog->editor()->placeholderText(), QString::fromUtf8("Content\u2026"));
}

TEST_F(EditDialog, AScreenReadersToggleChoosesLikeAClickAndAChoiceStaysChosen)
{
    openFromRow(1);
    dialog->setText("## A\nx\n## B\ny");
    // The accessibility action checks the button without clicking it.
    dialog->paragraphsChoice()->toggle();
    // The mode must follow the button's checked state, since no click signal comes with a toggle.
    EXPECT_EQ(dialog->splitMode(), PasteSplitMode::paragraphs);
    EXPECT_EQ(dialog->saveButton()->text(), "Save 2 items");
    EXPECT_FALSE(dialog->keepChoice()->isChecked());
    EXPECT_TRUE(dialog->paragraphsChoice()->isChecked());
    // Choosing the chosen one again does not leave nothing chosen.
    click(dialog->paragraphsChoice());
    // Toggling a checked button would normally uncheck it. Here one choice has to stay checked, as
    // the mode always needs a value.
    dialog->paragraphsChoice()->toggle();
    EXPECT_EQ(dialog->splitMode(), PasteSplitMode::paragraphs);
    EXPECT_TRUE(dialog->paragraphsChoice()->isChecked());
    dialog->linesChoice()->toggle();
    EXPECT_EQ(dialog->splitMode(), PasteSplitMode::lines);
    EXPECT_FALSE(dialog->paragraphsChoice()->isChecked());
    // Lines count the headers too: "## A", "x", "## B" and "y" make 4.
    EXPECT_EQ(dialog->saveButton()->text(), "Save 4 items");
}

// The title is worked out by a static function from a mode and the counts, so no dialog or panel
// is needed.
TEST(EditDialogTitle, TheSaveTitleCountsOnlyASplitIntoSeveral)
{
    // The counts are lines first, then paragraphs, as the titles below show: 3 for lines and 2 for
    // paragraphs.
    const PasteSplit::Counts threeLinesTwoParagraphs{3, 2, 0};
    const PasteSplit::Counts one{1, 1, 0};
    EXPECT_EQ(BoardEditItemDialog::commitButtonLabel(PasteSplitMode::single, threeLinesTwoParagraphs), "Save");
    EXPECT_EQ(BoardEditItemDialog::commitButtonLabel(PasteSplitMode::paragraphs, threeLinesTwoParagraphs),
              "Save 2 items");
    EXPECT_EQ(BoardEditItemDialog::commitButtonLabel(PasteSplitMode::lines, threeLinesTwoParagraphs), "Save 3 items");
    // A split that gives one item saves just that one, so the title names no number.
    EXPECT_EQ(BoardEditItemDialog::commitButtonLabel(PasteSplitMode::lines, one), "Save");
    EXPECT_EQ(BoardEditItemDialog::commitButtonLabel(PasteSplitMode::labels, threeLinesTwoParagraphs), "Save");
}

TEST_F(EditDialog, AChosenSplitOutlivesItsChoiceAndSavesTheTextAsItStands)
{
    openFromRow(1);
    dialog->setText("a\nb\nc");
    click(dialog->linesChoice());
    EXPECT_EQ(dialog->saveButton()->text(), "Save 3 items");
    // Down to one line: the choices go, the split stays chosen, the title
    // says one item.
    dialog->setText("  just a  ");
    EXPECT_FALSE(dialog->choiceSection()->isVisibleTo(dialog));
    EXPECT_EQ(dialog->splitMode(), PasteSplitMode::lines);
    EXPECT_EQ(dialog->saveButton()->text(), "Save");
    // The id is noted to show that the item is changed in place and not replaced by a new one.
    const QUuid id = session->items()[1].id;
    click(dialog->saveButton());
    ASSERT_EQ(session->items().size(), 3);
    EXPECT_EQ(session->items()[1].id, id);
    // The spaces around the text are trimmed on saving. Splitting by lines yields one part here,
    // so the item keeps its id and its label.
    EXPECT_EQ(session->items()[1].content, "just a");
    EXPECT_EQ(session->items()[1].customLabel, QString("mine"));
    expectClosed();
}

TEST_F(EditDialog, KeptTogetherOnASavedBoardTheItemStaysAndTheBoardNeedsSaving)
{
    // Saving first makes the session clean, so the unsaved changes seen later come from the edit.
    ASSERT_EQ(session->save(QStringLiteral("Work")), BoardSession::SaveOutcome::savedAsNew);
    ASSERT_FALSE(session->hasUnsavedChanges());
    const QUuid id = session->items()[1].id;
    openFromRow(1);
    dialog->setText("the item, reworded   \n");
    click(dialog->saveButton());
    EXPECT_EQ(contents(), (QStringList{"before", "the item, reworded", "after"}));
    EXPECT_EQ(session->items()[1].id, id);
    EXPECT_EQ(session->items()[1].customLabel, QString("mine"));
    // The automatic label follows the new text, while the label set by hand stays as it was.
    EXPECT_EQ(session->items()[1].label, "the item, reworded");
    EXPECT_TRUE(session->hasUnsavedChanges());
    // The reminder to save appears because this board is stored. On a board not yet saved the
    // toast is just "Item updated".
    EXPECT_EQ(toasts, QStringList{QString::fromUtf8("Item updated \u2014 Save board to keep changes")});
    expectClosed();
}

TEST_F(EditDialog, SavingUntouchedTextKeepsNoBreakSpacesAndLineSeparators)
{
    // QTextDocument's plain text turns a no-break space into a space and a line separator into a
    // line feed. Saving an untouched text from it would change the item.
    const QString text = QStringLiteral("100\u00A0km") + QChar(QChar::LineSeparator) + QStringLiteral("to go");
    session->update(1, text);
    openFromRow(1);
    click(dialog->saveButton());
    EXPECT_EQ(session->items()[1].content, text);
}

// An item holding a line of megabytes opens with it cut for display, and
// saves as it was, kept whole or split by lines: no line feed more.
TEST_F(EditDialog, AnItemWithOneLongLineSavesExactlyAsItWas)
{
    // Builds more than 150,000 characters without one line feed, so any break found in the saved
    // text was added on the way.
    QString json = QStringLiteral("[");
    for (int i = 0; json.size() < 150'000; ++i)
        json += QStringLiteral("{\"id\": %1, \"name\": \"item %1\"},").arg(i);
    json += QStringLiteral("{}]");
    // The split case has to come last: it turns item 1 into three, after which index 1 no longer
    // holds the edited text.
    const struct {
        const char* name;
        QString text;
        PasteSplitMode mode;
        QStringList saved;
    } cases[] = {
        {"kept whole", json, PasteSplitMode::single, {"before", json, "after"}},
        {"split by lines", "head\n" + json + "\ntail", PasteSplitMode::lines, {"before", "head", json, "tail", "after"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session->update(1, c.text);
        openFromRow(1);
        HighlightedTextEditor* editor = dialog->editor();
        // Loading and analysis finish after the dialog has opened, so the document is examined
        // only when both are done.
        ASSERT_TRUE(waitUntil([&] { return !editor->isLoading() && editor->isAnalysisCurrent(); }));
        // The cuts exist only in the editor's document. They keep each block within the longest
        // line shown, and `text()` must give the text back without them.
        EXPECT_TRUE(DisplayBreaks::hasCuts(editor->document()));
        EXPECT_LE(DisplayBreaks::longestBlock(editor->document()), DisplayBreaks::longestShownLine);
        dialog->setSplitMode(c.mode);
        // Changing the mode can call for a new analysis, so wait again before reading and saving.
        ASSERT_TRUE(waitUntil([&] { return editor->isAnalysisCurrent(); }));
        EXPECT_EQ(dialog->text(), c.text);
        click(dialog->saveButton());
        // The result is waited for instead of compared at once, as saving a text of this size may
        // not be done when the click returns.
        ASSERT_TRUE(waitUntil([&] { return contents() == c.saved; }));
        expectClosed();
    }
}

TEST_F(EditDialog, CancelAndEscapeCloseWithoutChangeAndTheBackdropKeepsTheEdit)
{
    const QStringList before = contents();
    const std::function<void()> ways[] = {
        [this] { click(dialog->cancelButton()); },
        [this] { QTest::keyClick(dialog->editor(), Qt::Key_Escape); },
    };
    // Both ways out are tried with a split chosen, so the check after closing also shows that the
    // mode goes back to single.
    for (const auto& close : ways) {
        openFromRow(1);
        dialog->setText("abandoned\n\nedit");
        click(dialog->linesChoice());
        close();
        expectClosed();
        EXPECT_EQ(contents(), before);
        EXPECT_TRUE(toasts.isEmpty());
        EXPECT_EQ(dialog->splitMode(), PasteSplitMode::single);
    }
    // A stray click beside the card does nothing; the next opening starts
    // from the item's text again.
    openFromRow(1);
    dialog->setText("still editing");
    // The dialog widget reaches beyond its card, so a point 4 pixels from its lower left corner
    // hits the backdrop.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, dialog->height() - 4));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->text(), "still editing");
    EXPECT_TRUE(panel->holdsKeyboard());
    // Return is a new line, not a save.
    QTest::keyClick(dialog->editor(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(contents(), before);
}

// Keys go where the keyboard is, as they would from a real keyboard.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Looked up for each key, because the key before may have moved the focus. With no focused
    // widget the test fails here instead of sending a key to nothing.
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

TEST_F(EditDialog, TheKeyboardAloneRewritesTheItemAndReachesSave)
{
    openFromRow(1);
    HighlightedTextEditor* editor = dialog->editor();
    // Selecting the whole text first makes the typed words replace it.
    press(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "Hello");
    press(Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), "world");
    ASSERT_EQ(dialog->text(), "Hello\nworld");

    // Tab leaves the editor without typing into it, goes on to the choices
    // and the buttons (each showing that it has the keyboard) and round the
    // card, never to the rows beneath; Shift+Tab goes back.
    const QImage unfocusedSave = dialog->saveButton()->grab().toImage();
    const QImage unfocusedChoice = dialog->linesChoice()->grab().toImage();
    QStringList stops;
    for (int i = 0; i < 4; ++i) {
        press(Qt::Key_Tab);
        stops << QApplication::focusWidget()->accessibleName();
        if (QApplication::focusWidget() == dialog->linesChoice()) {
            EXPECT_NE(dialog->linesChoice()->grab().toImage(), unfocusedChoice);
        }
    }
    // Two lines in one paragraph offer no split by paragraphs, so the card has two choices and two
    // buttons after the editor.
    EXPECT_EQ(stops, (QStringList{"Save as 1 item", "Split into 2 items", "Cancel", "Save"}));
    EXPECT_TRUE(dialog->saveButton()->hasFocus());
    EXPECT_NE(dialog->saveButton()->grab().toImage(), unfocusedSave);
    press(Qt::Key_Tab);
    EXPECT_TRUE(editor->hasFocus());
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(dialog->saveButton()->hasFocus());
    // Neither Tab nor Shift+Tab has typed into the text, and moving about has saved nothing.
    EXPECT_EQ(dialog->text(), "Hello\nworld");
    EXPECT_EQ(contents(), (QStringList{"before", "the item", "after"}));

    // Space presses the focused button, which is Save after the step back.
    press(Qt::Key_Space);
    EXPECT_EQ(contents(), (QStringList{"before", "Hello\nworld", "after"}));
    EXPECT_EQ(toasts, QStringList{"Item updated"});
    expectClosed();
}

// Tabs from wherever the keyboard is to the stop named `name`.
void tabTo(const QString& name)
{
    // Stops at once if the keyboard is already there. The limit of 8 is more than one round of the
    // card, so a name that does not exist ends in a failed check and not in an endless loop.
    for (int i = 0; i < 8 && QApplication::focusWidget()->accessibleName() != name; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget()->accessibleName(), name);
}

TEST_F(EditDialog, ReturnOrEnterPressesTheButtonThatHasTheKeyboard)
{
    const QStringList before = contents();
    const struct {
        const char* key;
        Qt::Key code;
        // The Enter key of the number pad has its own key code and comes with the keypad modifier,
        // so it is tried apart from Return.
        Qt::KeyboardModifiers modifiers;
        const char* button;
        bool saves;
    } cases[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, "Cancel", false},
        {"Return", Qt::Key_Return, Qt::NoModifier, "Save", true},
        {"Enter", Qt::Key_Enter, Qt::KeypadModifier, "Cancel", false},
        {"Enter", Qt::Key_Enter, Qt::KeypadModifier, "Save", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " on " + c.button);
        toasts.clear();
        openFromRow(1);
        press(Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), "changed");
        tabTo(c.button);
        press(c.code, c.modifiers);
        expectClosed();
        const QStringList saved{"before", "changed", "after"};
        EXPECT_EQ(contents(), c.saves ? saved : before);
        EXPECT_EQ(toasts, c.saves ? QStringList{"Item updated"} : QStringList());
        // A saving case changes the item, so its text is put back for the next case, which
        // compares with `before` again.
        if (c.saves)
            session->update(1, QStringLiteral("the item"));
    }
}

TEST_F(EditDialog, TheKeyboardChoosesHowTheTextIsSaved)
{
    const struct {
        const char* key;
        Qt::Key code;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"Space", Qt::Key_Space, Qt::NoModifier},
                {"Return", Qt::Key_Return, Qt::NoModifier},
                {"Enter", Qt::Key_Enter, Qt::KeypadModifier}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        openFromRow(1);
        // Two paragraphs and three lines, so both splits are offered and their labels differ.
        dialog->setText("p1\np1 more\n\np2");
        // Paragraphs, then lines, then back to one: each chosen by its key
        // alone, the keyboard staying on the choice.
        tabTo("Split into 2 items");
        // On a choice the key selects it and leaves the dialog open; on a button it presses the
        // button.
        press(k.code, k.modifiers);
        EXPECT_EQ(dialog->splitMode(), PasteSplitMode::paragraphs);
        EXPECT_TRUE(dialog->paragraphsChoice()->hasFocus());
        EXPECT_TRUE(dialog->isVisible());
        tabTo("Split into 3 items");
        press(k.code, k.modifiers);
        EXPECT_EQ(dialog->splitMode(), PasteSplitMode::lines);
        // Choosing the chosen one again keeps it.
        press(k.code, k.modifiers);
        EXPECT_EQ(dialog->splitMode(), PasteSplitMode::lines);
        EXPECT_TRUE(dialog->linesChoice()->isChecked());
        // Two steps back lead from the lines choice over the paragraphs choice to the one that
        // keeps a single item.
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), dialog->keepChoice());
        press(k.code, k.modifiers);
        EXPECT_EQ(dialog->splitMode(), PasteSplitMode::single);
        press(Qt::Key_Escape);
        expectClosed();
    }

    // And saved from the keyboard as it was chosen.
    openFromRow(1);
    dialog->setText("p1\np1 more\n\np2");
    tabTo("Split into 2 items");
    press(Qt::Key_Return);
    // The button's accessible name follows its title, so after the choice the stop is called "Save
    // 2 items" and no longer "Save".
    tabTo("Save 2 items");
    press(Qt::Key_Return);
    EXPECT_EQ(contents(), (QStringList{"before", "p1\np1 more", "p2", "after"}));
    expectClosed();
}

TEST_F(EditDialog, EscapeCancelsWhereverTheKeyboardIsInTheCard)
{
    const QStringList before = contents();
    // The typed text stays on one line, so no choices lie between the editor and the buttons: one
    // Tab reaches Cancel and two reach Save.
    const struct {
        const char* where;
        int tabs; // from the editor
    } cases[] = {{"editor", 0}, {"Cancel", 1}, {"Save", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        openFromRow(1);
        QTest::keyClicks(QApplication::focusWidget(), " changed");
        for (int i = 0; i < c.tabs; ++i)
            press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->accessibleName(),
                  c.tabs == 0 ? QString("Content") : QString(c.where));
        press(Qt::Key_Escape);
        expectClosed();
        EXPECT_EQ(contents(), before);
        EXPECT_TRUE(toasts.isEmpty());
    }
}

TEST_F(EditDialog, BlankTextIsNotSavedAndAnItemRemovedMeanwhileClosesTheDialog)
{
    openFromRow(1);
    dialog->setText("  \n ");
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    // Calling commit directly goes round the disabled button, so commit has to refuse blank text
    // itself.
    dialog->commit();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(session->items()[1].content, "the item");

    // Removed elsewhere while the dialog is open.
    dialog->setText("new text");
    session->remove(1);
    // Taken after the removal, so it holds "before" and "after" only. Saving must not bring the
    // item back or write the text into the one that moved up to index 1.
    const QStringList before = contents();
    click(dialog->saveButton());
    EXPECT_EQ(contents(), before);
    EXPECT_TRUE(toasts.isEmpty());
    // With its item gone the dialog has nothing to save to, so it closes without a toast.
    expectClosed();

    // An item that is not on the board opens nothing.
    dialog->present(QUuid::createUuid());
    EXPECT_FALSE(dialog->isVisible());
}

} // namespace
