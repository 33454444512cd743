// The board panel's view drawn offscreen: rows and search, selection and
// its bar, the keyboard switch of its window, drops, and the handles.
#include "PanelViewFixture.h"
#include "boards/panel/AddTextDialog.h"
#include "boards/panel/HighlightedTextEditor.h"
#include "boards/panel/BoardInlineEditor.h"
#include "boards/panel/BoardItemRow.h"
#include "boards/panel/BoardEmptyState.h"
#include "boards/panel/BoardLabelEditor.h"
#include "ui/DialogButton.h"
#include "boards/ui/BoardItemListView.h"
#include "boards/BoardSaveFlow.h"
#include "boards/panel/BoardSaveLayer.h"
#include "boards/ui/BoardOverlayView.h"
#include "ui/WindowDragArea.h"
#include "boards/panel/FocusableBoardPanel.h"
#include "boards/ui/MultiSelectBar.h"
#include "boards/ui/WindowChromeHandles.h"
#include "boards/panel/BoardPanelControls.h"
#include "boards/ui/BoardPanelHeader.h"

#include "store/PasteboardWriter.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Builds the view on top of the panel fixture but does not show it. Each test calls showPanel
// itself, so it can set up items or the frontmost program first.
class PanelView : public PanelViewFixture {
protected:
    void SetUp() override
    {
        // An override replaces the base version, so the base has to be called by hand, and before
        // the view is built.
        PanelViewFixture::SetUp();
        buildView();
    }

    // Asks the list anew on each call. Filtering and edits change which rows exist, so a row
    // pointer should not be kept across them.
    QList<BoardItemRow*> visibleRows() const { return view->itemList()->rows(); }
    // Clicks the middle of a widget, which for a row means the row itself and not an edge or the
    // gap beside it.
    static void click(QWidget* widget, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(widget, Qt::LeftButton, modifiers, widget->rect().center());
    }

};

TEST_F(PanelView, EmptyActiveBoardShowsTheEmptyStateAndItemsShowTheList)
{
    session->start();
    showPanel();
    EXPECT_TRUE(view->emptyState()->isVisible());
    EXPECT_FALSE(view->itemList()->isVisible());
    // The items are added while the panel is showing, so the switch from the empty state to the
    // list has to happen live.
    session->addItems({"one", "two"});
    EXPECT_FALSE(view->emptyState()->isVisible());
    EXPECT_TRUE(view->itemList()->isVisible());
    EXPECT_EQ(visibleRows().size(), 2);
    EXPECT_FALSE(view->itemList()->searchBar()->isVisible()); // fewer than five
}

TEST_F(PanelView, TypingInTheSearchFiltersRowsAndEscapeClearsIt)
{
    // Five items are the fewest that bring up the search bar, which the typing below depends on.
    session->addItems({"apple pie", "banana", "cherry", "apple juice", "date"});
    showPanel();
    QLineEdit* search = view->itemList()->searchField();
    ASSERT_TRUE(view->itemList()->searchBar()->isVisible());
    QTest::keyClicks(search, "APPLE");
    EXPECT_EQ(visibleRows().size(), 2);
    // Keys are added to what is already in the field, so the query becomes "APPLEzzz", and that is
    // the text the message quotes.
    QTest::keyClicks(search, "zzz");
    EXPECT_EQ(visibleRows().size(), 0);
    ASSERT_TRUE(view->itemList()->noMatchLabel()->isVisible());
    EXPECT_EQ(view->itemList()->noMatchLabel()->text(), QString::fromUtf8("No items match \u201CAPPLEzzz\u201D"));
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(visibleRows().size(), 5);
}

// The clear button empties the search and leaves the keyboard in it, and so
// does a click on the list between its rows: typing goes on in the field.
TEST_F(PanelView, TheSearchKeepsTheKeyboardThroughItsClearButtonAndClicksOnTheList)
{
    session->addItems({"apple pie", "banana", "cherry", "apple juice", "date"});
    showPanel();
    // A widget reports focus only while its window is active, and offscreen nothing activates the
    // panel, so the test does it.
    QApplication::setActiveWindow(panel.get());
    QLineEdit* search = view->itemList()->searchField();
    click(search);
    ASSERT_TRUE(search->hasFocus());
    QTest::keyClicks(search, "apple");
    // The clear button has no accessor of its own and is found by its accessible name; it must
    // also be visible, which it is once text is typed.
    QAbstractButton* clear = nullptr;
    for (QAbstractButton* button : view->itemList()->searchBar()->findChildren<QAbstractButton*>())
        if (button->accessibleName() == QStringLiteral("Clear search") && button->isVisible())
            clear = button;
    ASSERT_TRUE(clear);
    click(clear);
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_TRUE(search->hasFocus());
    QWidget* list = view->itemList()->viewport();
    // Aims at the lower left corner of the viewport, away from the rows, so that no row takes the
    // click.
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(4, list->height() - 4));
    EXPECT_TRUE(search->hasFocus());
    // The keys go to whichever widget has the focus, not straight to the field, so a focus lost on
    // the way would leave the search empty.
    QTest::keyClicks(QApplication::focusWidget(), "date");
    EXPECT_EQ(search->text(), QStringLiteral("date"));
    EXPECT_EQ(visibleRows().size(), 1);
}

// A screen reader finds every button of the shown panel named; the symbols
// that only mark a field or a tip are pictures, not buttons.
TEST_F(PanelView, EveryShowingButtonIsNamedAndMarksArePictures)
{
    session->addItems({"apple pie", "banana", "cherry", "apple juice", "date"});
    showPanel();
    QStringList unnamed;
    QStringList pictures;
    for (QWidget* widget : view->window()->findChildren<QWidget*>()) {
        // Hidden widgets are passed over, because a screen reader user meets only what is showing.
        if (!widget->isVisible())
            continue;
        QAccessibleInterface* at = QAccessible::queryAccessibleInterface(widget);
        if (!at)
            continue;
        // A name of nothing but spaces counts as missing. The class name is collected so that a
        // failure tells which widget it is.
        if (at->role() == QAccessible::Button && at->text(QAccessible::Name).trimmed().isEmpty())
            unnamed.append(QString::fromLatin1(widget->metaObject()->className()));
        if (at->role() == QAccessible::Graphic && qobject_cast<PanelSymbolButton*>(widget)) {
            pictures.append(at->text(QAccessible::Name));
            // A mark must not offer an action either, or assistive software would present it as
            // something to press.
            EXPECT_TRUE(!at->actionInterface() || at->actionInterface()->actionNames().isEmpty());
        }
    }
    EXPECT_EQ(unnamed, QStringList());
    // Makes sure at least one mark was met, since the check inside the loop would also pass if no
    // picture were found.
    EXPECT_TRUE(pictures.contains(QStringLiteral("Search"))) << pictures.join(", ").toStdString();
}

TEST_F(PanelView, ClickPastesAndCtrlClickSelectsWithTheBar)
{
    session->addItems({"a", "b", "c"});
    showPanel();
    // The spy has to exist before the click. The paste may start later than the click returns, so
    // the test waits for the signal, whose first argument is the item's position.
    QSignalSpy pasted(session.get(), &BoardSession::pasteStarted);
    click(visibleRows().at(1));
    ASSERT_TRUE(pasted.wait(30000));
    EXPECT_EQ(pasted.first().first().toInt(), 1);

    click(visibleRows().at(0), Qt::ControlModifier);
    MultiSelectBar* bar = view->selectionBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->message()->text(), "1 selected");
    EXPECT_EQ(bar->rightButton()->text(), "Delete 1 item");
    // While selecting, a plain click selects instead of pasting.
    click(visibleRows().at(2));
    EXPECT_EQ(bar->message()->text(), "2 selected");
    // The same button works in two steps: the first click turns the count into a question, the
    // second deletes.
    click(bar->rightButton());
    EXPECT_EQ(bar->message()->text(), "Delete 2 items?");
    EXPECT_EQ(bar->rightButton()->text(), "Delete 2");
    click(bar->rightButton());
    // Items 0 and 2 were selected, so "b" is left, and with an empty selection the bar goes away.
    ASSERT_EQ(session->items().size(), 1);
    EXPECT_EQ(session->items().first().content, "b");
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(PanelView, DeselectAllHidesTheBarAndClicksPasteAgain)
{
    session->addItems({"a", "b"});
    showPanel();
    click(visibleRows().at(0), Qt::ControlModifier);
    // The bar's left button drops the selection without deleting anything.
    click(view->selectionBar()->leftButton());
    EXPECT_FALSE(view->selectionBar()->isVisible());
    // A paste is the proof that selecting is over, since a plain click would otherwise have
    // selected the row again.
    QSignalSpy pasted(session.get(), &BoardSession::pasteStarted);
    click(visibleRows().at(0));
    EXPECT_TRUE(pasted.wait(30000));
}

TEST_F(PanelView, PanelNeverTakesTheKeyboardUntilAFieldAsksAndGivesItBack)
{
    // Stands for the program the user was typing in. Its window id is what the panel must activate
    // when it hands the keyboard back.
    FrontApp editor;
    editor.windowId = 0x4200007;
    front.setFrontmost(editor);
    showPanel();
    ASSERT_TRUE(panel->windowHandle());
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    // The flag on the native window keeps the window manager from giving the panel the focus; the
    // attribute above covers only the moment of showing.
    EXPECT_TRUE(panel->windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus);

    QLineEdit* field = view->header()->titleField();
    // Taking the keyboard lifts the flag for as long as a field needs it, and giving it back sets
    // the flag again.
    panel->takeKeyboard(field);
    EXPECT_TRUE(panel->holdsKeyboard());
    EXPECT_FALSE(panel->windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus);
    // The window is the same: the flag changed on it, it was not re-created.
    EXPECT_TRUE(panel->isVisible());

    panel->giveKeyboardBack();
    EXPECT_FALSE(panel->holdsKeyboard());
    EXPECT_TRUE(panel->windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus);
    // Exactly one activation, of the program that was in front before, and none while the panel
    // took the keyboard.
    EXPECT_EQ(front.activations(), QList<quint64>{0x4200007});
}

TEST_F(PanelView, APasteGivesTheKeyboardBackBeforeItLands)
{
    // Both ways of pasting must give the same order: the panel lets go of the keyboard first and
    // the paste starts after that, so that the pasted keys reach the other program.
    const struct {
        const char* how;
        std::function<void()> paste;
    } cases[] = {
        {"a click on a row", [this] { click(visibleRows().at(0)); }},
        // What the keyboard monitor does for Super+Alt+2.
        {"a board key", [this] { session->paste(1); }},
    };
    FrontApp editor;
    editor.windowId = 77;
    front.setFrontmost(editor);
    session->addItems({"a", "b", "c", "d", "e"});
    showPanel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // The list of activations grows over both cases, so each one looks only at the entries
        // added after this point.
        const qsizetype before = front.activations().size();
        panel->takeKeyboard(view->itemList()->searchField());
        QSignalSpy pasted(session.get(), &BoardSession::pasteStarted);
        // Starts empty so that a handler that never ran can be told from one that found the
        // keyboard released.
        std::optional<bool> heldAtPaste;
        // The state must be read inside the signal. Once the wait is over it would no longer show
        // whether the keyboard was released before the paste or after it.
        const QMetaObject::Connection watch = QObject::connect(
            session.get(), &BoardSession::pasteStarted, [&] { heldAtPaste = panel->holdsKeyboard(); });
        c.paste();
        ASSERT_TRUE(pasted.wait(30000));
        // The handler refers to variables of this loop pass, so it must be cut off before they go
        // out of scope.
        QObject::disconnect(watch);
        EXPECT_EQ(heldAtPaste, std::optional<bool>(false));
        EXPECT_EQ(front.activations().mid(before), QList<quint64>{77});
    }
}

// The row's in-place editor is what the keyboard is taken for, also when
// the panel had another field focused before; a click into an open editor
// that lost the keyboard before it came takes it again; Return saves and
// hands the keyboard back.
TEST_F(PanelView, TheInPlaceEditorTakesTheKeyboardForItselfAndReturnGivesItBack)
{
    FrontApp editor;
    editor.windowId = 77;
    front.setFrontmost(editor);
    session->addItems({"a", "b", "c", "d", "e"});
    showPanel();
    // Starts with the panel inactive, as it is while the user works in another program.
    QApplication::setActiveWindow(nullptr);
    // The search had the panel's focus once; it is not what the editor gets.
    view->itemList()->searchField()->setFocus();
    // Names the widget that has the focus, or says there is none, so that a failure shows where
    // the keyboard went.
    const auto focusName = [] {
        QWidget* focus = QApplication::focusWidget();
        return std::string(focus ? focus->metaObject()->className() : "no focus");
    };

    BoardItemRow* row = visibleRows().at(1);
    row->startInlineEdit();
    ASSERT_TRUE(panel->holdsKeyboard());
    QApplication::setActiveWindow(panel.get()); // as the window manager does
    ASSERT_TRUE(row->inlineEditor());
    EXPECT_EQ(QApplication::focusWidget(), row->inlineEditor()) << focusName();
    // The key lands behind the existing text, so "b" becomes "bX": the editor opens with the
    // cursor at the end.
    QTest::keyClicks(row->inlineEditor(), "X");
    QTest::keyClick(row->inlineEditor(), Qt::Key_Return);
    EXPECT_EQ(session->items().at(1).content, QStringLiteral("bX"));
    EXPECT_FALSE(panel->holdsKeyboard());
    // Makes the panel inactive again, so that the second half starts from the same point as the
    // first.
    QApplication::setActiveWindow(nullptr);

    // The keyboard went elsewhere before the panel was given it.
    row = visibleRows().at(2);
    row->startInlineEdit();
    // Leaves the editor open but without the keyboard, the state from which the click below has to
    // recover.
    panel->giveKeyboardBack();
    ASSERT_TRUE(row->inlineEditor());
    ASSERT_FALSE(panel->holdsKeyboard());
    // A text editor receives its mouse events on the viewport, so the click goes there and not to
    // the editor widget.
    QTest::mouseClick(row->inlineEditor()->viewport(), Qt::LeftButton);
    EXPECT_TRUE(panel->holdsKeyboard());
    QApplication::setActiveWindow(panel.get());
    EXPECT_EQ(QApplication::focusWidget(), row->inlineEditor()) << focusName();
    QTest::keyClick(row->inlineEditor(), Qt::Key_Escape);
    // Escape leaves the item as it was and still returns the keyboard, just as Return does after
    // saving.
    EXPECT_EQ(session->items().at(2).content, QStringLiteral("c"));
    EXPECT_FALSE(panel->holdsKeyboard());
}

TEST_F(PanelView, AClickIntoTheSearchSoonAfterAnotherTakesTheKeyboardToo)
{
    session->addItems({"a", "b", "c", "d", "e"});
    showPanel();
    QLineEdit* search = view->itemList()->searchField();
    // The second press of a quick pair arrives as a double click alone, as
    // when the first one's keyboard was given back with Escape in between.
    const QPointF at = search->rect().center();
    QMouseEvent second(QEvent::MouseButtonDblClick, at, search->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    // Sent straight to the field with no press before it, so the double click has to take the
    // keyboard by itself.
    QApplication::sendEvent(search, &second);
    EXPECT_TRUE(panel->holdsKeyboard());
}

TEST_F(PanelView, TitleRenameThroughTheHeader)
{
    session->addItems({"a"});
    showPanel();
    // Starts the rename in the state, not through the header, which shows that the field follows
    // the state.
    view->state().beginTitleRename();
    QLineEdit* field = view->header()->titleField();
    ASSERT_TRUE(field->isVisible());
    field->setText("Launch demo");
    // Emitting the signal stands in for the Return key and works without the field having the
    // focus.
    Q_EMIT field->returnPressed();
    EXPECT_EQ(session->loadedBoardName(), "Launch demo");
    EXPECT_FALSE(field->isVisible());
}

TEST_F(PanelView, RenamingTheBoardNeverWidensThePanel)
{
    // The title and its field swap places; for a moment both showing must
    // not push the header's buttons off the panel, nor the panel past the
    // screen's edge.
    session->addItems({"a"});
    showPanel();
    // At 510 the panel is as narrow as the resize handles let it get, so the header has no spare
    // room to hide a title that is too wide.
    panel->setGeometry(100, 100, 510, 540);
    QLineEdit* field = view->header()->titleField();
    for (const char* name : {"Launch demo", "A much longer name for the launch demo board"}) {
        SCOPED_TRACE(name);
        view->header()->titleButton()->click();
        // The field gets the focus some time after the click, so typing has to wait for both
        // conditions.
        QTRY_VERIFY_WITH_TIMEOUT(field->isVisible() && field->hasFocus(), 3000);
        // The field opens with the current name; selecting it makes the typed name replace it
        // instead of being added to it.
        field->selectAll();
        QTest::keyClicks(field, QString::fromUtf8(name));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(session->loadedBoardName(), QString::fromUtf8(name));
        // Layout changes are posted as events. They must be handled before the geometry is read,
        // or a widening would not show yet.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(panel->geometry(), QRect(100, 100, 510, 540));
        QWidget* trailing = view->header()->appearanceButton();
        // The button's rectangle is translated into the panel's coordinates, since its own
        // position is relative to its parent.
        EXPECT_TRUE(panel->rect().contains(QRect(trailing->mapTo(panel.get(), QPoint()), trailing->size())));
    }
}

TEST_F(PanelView, LeavingTheTitleFieldKeepsTheNameAndGivesTheKeyboardBackUnlessAnotherFieldTakesIt)
{
    FrontApp editor;
    editor.windowId = 91;
    front.setFrontmost(editor);
    session->addItems({"a"});
    showPanel();
    QLineEdit* field = view->header()->titleField();
    // The two cases differ in whether the next widget is a field that needs the keyboard: leaving
    // for the list gives it back, leaving for the search keeps it.
    const struct {
        const char* to;
        QWidget* next; // takes the focus from the title field
        bool keyboardKept;
    } cases[] = {
        {"the item list", view->itemList(), false},
        {"the search", view->itemList()->searchField(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        const qsizetype activationsBefore = front.activations().size();
        view->header()->titleButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus() && panel->holdsKeyboard(), 30000);
        field->setText(QStringLiteral("Renamed to %1").arg(QLatin1String(c.to)));
        // Moves the focus as a mouse click would. The name is saved within this call, which is why
        // it can be checked on the next line.
        c.next->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(session->loadedBoardName(), QStringLiteral("Renamed to %1").arg(QLatin1String(c.to)));
        QCoreApplication::sendPostedEvents(); // the check runs on the next turn
        EXPECT_EQ(panel->holdsKeyboard(), c.keyboardKept);
        // Keeping the keyboard must not activate the other program even briefly, so zero
        // activations are expected there and one otherwise.
        EXPECT_EQ(front.activations().size() - activationsBefore, c.keyboardKept ? 0 : 1);
        // The search still holds the keyboard after its case, so it is released here; where it is
        // already released, nothing is left to give back.
        panel->giveKeyboardBack();
    }
}

TEST_F(PanelView, TheSaveDialogsTopBandMovesThePanelWhileTheBackdropBelowDismissesABlankName)
{
    session->addItems({"a"});
    showPanel();
    view->saveFlow().presentSaveDialog();
    BoardSaveLayer* layer = view->saveLayer();
    ASSERT_EQ(view->saveFlow().step(), BoardSaveFlow::Step::saveDialog);
    // Ten pixels below the top edge, the topmost child must be the drag area. The cast gives null
    // for any other widget.
    auto* band = qobject_cast<WindowDragArea*>(layer->childAt(layer->width() / 2, 10));
    ASSERT_TRUE(band);
    QTest::mouseClick(band, Qt::LeftButton, {}, QPoint(4, 10));
    EXPECT_EQ(view->saveFlow().step(), BoardSaveFlow::Step::saveDialog);
    // Clicks the layer near its lower edge, outside the card. No name has been typed, so nothing
    // is lost and the dialog may close.
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(layer->width() / 2, layer->height() - 10));
    EXPECT_EQ(view->saveFlow().step(), BoardSaveFlow::Step::idle);
}

TEST_F(PanelView, RenameTheLibraryRefusesKeepsTheOldNameAndToldAsAFailure)
{
    // A board the library no longer holds refuses the rename.
    Board gone;
    gone.name = QStringLiteral("Launch");
    gone.items = {textItem("a")};
    session->loadFromBoard(gone);
    showPanel();
    view->state().beginTitleRename();
    QLineEdit* field = view->header()->titleField();
    field->setText("Launch v2");
    Q_EMIT field->returnPressed();
    EXPECT_EQ(session->loadedBoardName(), "Launch");
    // The list is compared as a whole, so the refusal must give exactly one toast and no message
    // of success beside it.
    EXPECT_EQ(toasts, QStringList{QString::fromUtf8("Could not save \u201CLaunch v2\u201D")});
}

TEST(BoardLabelEditorFilter, LineBreaksBecomeSpacesAndTheFieldHoldsEightyCharacters)
{
    // One emoji takes two UTF-16 units, so eighty of them have a QString length of 160 and must
    // still be kept whole.
    const QString emoji = QString::fromUtf8("\U0001F600");
    // An e followed by a combining accent: two code points that the user sees as one character.
    // The limit counts what the user sees, so 81 of them are cut to 80 and no accent is split from
    // its letter.
    const QString eAcute = QStringLiteral("e\u0301");
    // Each line break character becomes a space of its own, so a carriage return with a line feed
    // gives two.
    const struct {
        QString typed;
        QString kept;
    } cases[] = {
        {"PROD\nkey", "PROD key"},
        {"a\r\nb", "a  b"},
        {"  spaced  ", "  spaced  "}, // trimmed only when saved
        {QString(81, 'x'), QString(80, 'x')},
        {emoji.repeated(80), emoji.repeated(80)},
        {eAcute.repeated(81), eAcute.repeated(80)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BoardLabelEditor::filtered(c.typed), c.kept) << c.typed.toStdString();
}

// Starts each test with two items on a showing panel and the label editor still closed.
class LabelEditorView : public PanelView {
protected:
    void SetUp() override
    {
        PanelView::SetUp();
        session->addItems({"one", "two"});
        showPanel();
        editor = view->labelEditor();
    }
    QUuid itemId(int index) const { return session->items().at(index).id; }
    // The label is optional: an item without one gives no value, which is not the same as an empty
    // string.
    std::optional<QString> label(int index) const { return session->items().at(index).customLabel; }
    // Opens the editor through the signal a row emits, passing the stored label or an empty text,
    // and returns once the panel has the keyboard, so that callers can type at once.
    void openFromRow(int index)
    {
        BoardItemRow* row = visibleRows().at(index);
        Q_EMIT row->labelEditorRequested(itemId(index), label(index).value_or(QString()));
        ASSERT_TRUE(editor->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(panel->holdsKeyboard(), 30000);
    }

    BoardLabelEditor* editor = nullptr;
};

TEST_F(LabelEditorView, ReturnSavesTheTrimmedLabelWithLineBreaksAsSpacesAndGivesTheKeyboardBack)
{
    EXPECT_FALSE(editor->isVisible());
    openFromRow(1);
    EXPECT_TRUE(editor->field()->text().isEmpty());
    EXPECT_EQ(editor->field()->placeholderText(), "e.g. PRODUCTION key");
    editor->field()->setText("  PROD\nkey  ");
    // The line break is replaced as soon as the text is set, but the outer spaces stay until
    // saving, so they do not vanish while someone is typing.
    EXPECT_EQ(editor->field()->text(), "  PROD key  ");
    QTest::keyClick(editor->field(), Qt::Key_Return);
    EXPECT_EQ(label(1), QString("PROD key"));
    // The editor was opened for the second item, so the first must stay without a label.
    EXPECT_FALSE(label(0));
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(view->state().currentDialog(), BoardPanelState::Dialog::none);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->holdsKeyboard(), 30000);

    // The next opening starts from the stored label; the Save button saves
    // like Return, and an empty field removes the label.
    openFromRow(1);
    EXPECT_EQ(editor->field()->text(), "PROD key");
    // Spaces alone trim to nothing, and saving that takes the label away instead of storing a
    // blank one.
    editor->field()->setText("   ");
    click(editor->saveButton());
    EXPECT_FALSE(label(1));
    EXPECT_FALSE(editor->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!panel->holdsKeyboard(), 30000);
}

TEST_F(LabelEditorView, EscapeCancelAndTheBackdropCloseWithoutSaving)
{
    session->setCustomLabel(itemId(0), QStringLiteral("old"));
    // The last way clicks the editor widget itself near its lower left corner, where the backdrop
    // is not covered by the card.
    const std::function<void()> ways[] = {
        [this] { QTest::keyClick(editor->field(), Qt::Key_Escape); },
        [this] { click(editor->cancelButton()); },
        [this] { QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(4, editor->height() - 4)); },
    };
    for (const auto& close : ways) {
        openFromRow(0);
        // From the second pass on, this also shows that the text given up in the pass before does
        // not come back.
        EXPECT_EQ(editor->field()->text(), "old");
        editor->field()->setText("abandoned");
        close();
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(label(0), QString("old"));
        QTRY_VERIFY_WITH_TIMEOUT(!panel->holdsKeyboard(), 30000);
    }
}

TEST_F(LabelEditorView, AnEarlierDialogHidesTheEditorUntilItCloses)
{
    openFromRow(0);
    editor->field()->setText("kept");
    // The Add Text dialog ranks before the label editor, so the editor is hidden but not closed:
    // its item and its typed text wait until the dialog goes.
    view->addTextDialog()->present();
    EXPECT_FALSE(editor->isVisible());
    view->addTextDialog()->dismiss();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->field()->text(), "kept");
    // On coming back the editor takes the keyboard again, so Return below can save without a click
    // first.
    QTRY_VERIFY_WITH_TIMEOUT(panel->holdsKeyboard(), 30000);
    QTest::keyClick(editor->field(), Qt::Key_Return);
    EXPECT_EQ(label(0), QString("kept"));
}

TEST_F(PanelView, TheSaveDialogAndTheQuestionsTakeTheKeyboardAndGiveItBack)
{
    FrontApp editor;
    editor.windowId = 0x4200009;
    front.setFrontmost(editor);
    session->addItems({"a"});
    showPanel();
    ASSERT_FALSE(panel->holdsKeyboard());

    // The name is typed at once, without a click into the field first.
    view->presentSave();
    QTRY_VERIFY_WITH_TIMEOUT(panel->holdsKeyboard(), 30000);
    EXPECT_FALSE(panel->windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus);
    // The layer that holds the keyboard is read by its card's title.
    EXPECT_EQ(view->saveLayer()->accessibleName(), QStringLiteral("Save Board"));
    view->saveFlow().dismissSaveDialog();
    EXPECT_FALSE(panel->holdsKeyboard());
    EXPECT_EQ(front.activations(), QList<quint64>{0x4200009});

    // Escape on the close question needs the keyboard too.
    view->attemptClose();
    QTRY_VERIFY_WITH_TIMEOUT(panel->holdsKeyboard(), 30000);
    EXPECT_EQ(view->saveLayer()->accessibleName(), QStringLiteral("Save this board?"));
    // The key goes to the layer itself, which holds the keyboard while the question is showing and
    // has no text field.
    QTest::keyClick(view->saveLayer(), Qt::Key_Escape);
    EXPECT_EQ(view->saveFlow().step(), BoardSaveFlow::Step::idle);
    EXPECT_FALSE(panel->holdsKeyboard());
    // Escape cancelled the question, so no close may have reached the panel's owner.
    EXPECT_EQ(closes, 0);
}

TEST_F(PanelView, CloseAsksOnlyWhenWorkWouldBeLost)
{
    showPanel();
    // A new board without items has nothing to lose, so it closes without a question.
    view->attemptClose();
    EXPECT_EQ(closes, 1);
    session->addItems({"a"});
    view->attemptClose();
    EXPECT_EQ(closes, 1);
    ASSERT_TRUE(view->saveLayer()->isVisible());
    EXPECT_EQ(view->state().currentDialog(), BoardPanelState::Dialog::closeConfirm);
    auto buttons = view->saveLayer()->findChildren<PanelPillButton*>();
    // The buttons are picked by their position below, so their number is checked first.
    ASSERT_EQ(buttons.size(), 3);
    click(buttons.at(0)); // "Discard"
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(view->saveLayer()->isVisible());
}

TEST_F(PanelView, EscapeThatNothingElseTakesClosesAsTheCloseButtonDoes)
{
    showPanel();
    // Sent to the view itself, where Escape ends up when no field or dialog has used it.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(closes, 1);

    session->addItems({"a"});
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(closes, 1) << "unsaved work: the same question first";
    EXPECT_EQ(view->state().currentDialog(), BoardPanelState::Dialog::closeConfirm);
    QTest::keyClick(view->saveLayer(), Qt::Key_Escape);
    EXPECT_EQ(view->saveFlow().step(), BoardSaveFlow::Step::idle) << "Escape on the question cancels it";
    EXPECT_EQ(closes, 1);
}

TEST_F(PanelView, SaveFromTheCloseQuestionNamesTheBoardThenCloses)
{
    session->addItems({"a", "b"});
    showPanel();
    // Between the question and the save dialog the flow waits a moment; one millisecond keeps the
    // test short.
    view->saveFlow().setChainDelayMs(1);
    view->attemptClose();
    auto buttons = view->saveLayer()->findChildren<PanelPillButton*>();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons.at(2)->text(), "Save\u2026");
    click(buttons.at(2));
    // The name field does not exist while the question shows, so the test waits until the accessor
    // returns one.
    QTRY_VERIFY_WITH_TIMEOUT(view->saveLayer()->nameField(), 30000);
    EXPECT_EQ(view->state().currentDialog(), BoardPanelState::Dialog::save);
    QLineEdit* name = view->saveLayer()->nameField();
    name->setText("Work");
    Q_EMIT name->returnPressed();
    EXPECT_EQ(names(), QStringList{"Work"});
    EXPECT_EQ(session->loadedBoardName(), "Work");
    EXPECT_FALSE(session->hasUnsavedChanges());
    // The close that was asked for at the start is carried out once the save has succeeded, and
    // only once.
    EXPECT_EQ(closes, 1);
}

TEST_F(PanelView, DroppedFilesAreAddedOrReported)
{
    showPanel();
    view->handleDroppedUrl(QUrl::fromLocalFile(writeFile("pic.png", pngBytes())));
    ASSERT_EQ(session->items().size(), 1);
    EXPECT_EQ(session->items().first().type, BoardItemType::image);
    EXPECT_EQ(session->items().first().mimeType, "image/png");

    view->handleDroppedUrl(QUrl::fromLocalFile(writeFile("notes.txt", "one\r\n\r\ntwo")));
    // Text is not added straight away. It opens in the Add Text dialog to be looked at first, so
    // the board still has one item.
    ASSERT_TRUE(view->addTextDialog()->isShowing());
    // Windows line ends become plain line feeds, while the blank line between the two words is
    // kept.
    EXPECT_EQ(view->addTextDialog()->text(), "one\n\ntwo");
    EXPECT_EQ(view->state().currentDialog(), BoardPanelState::Dialog::addText);
    EXPECT_EQ(session->items().size(), 1);
    view->addTextDialog()->dismiss();
    EXPECT_EQ(view->state().currentDialog(), BoardPanelState::Dialog::none);

    // A file too large for a text field is refused with the reason.
    const QString huge = writeFile("huge.txt", {});
    // Eleven mebibytes set by length alone; the size is enough for the refusal, whatever the file
    // holds.
    QFile(huge).resize(11 * 1024 * 1024);
    view->handleDroppedUrl(QUrl::fromLocalFile(huge));
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_FALSE(view->addTextDialog()->isShowing());

    view->handleDroppedUrl(QUrl::fromLocalFile(dir.path()));
    view->handleDroppedUrl(QUrl("https://example.com/x.png"));
    // The folder and the web address each give a toast, while the file that was too large was
    // reported as a warning.
    EXPECT_EQ(toasts.size(), 2);
    EXPECT_EQ(session->items().size(), 1);
}

TEST_F(PanelView, AppearanceButtonCyclesAndShowsTheNewSettingAtOnce)
{
    showPanel();
    PanelSymbolButton* button = view->header()->appearanceButton();
    // The tool tip names both the present setting and the one a click leads to.
    EXPECT_EQ(button->toolTip(), "Appearance: System (click for Light)");
    click(button);
    EXPECT_EQ(store->settings().appearanceMode, AppearanceMode::light);
    EXPECT_EQ(button->toolTip(), "Appearance: Light (click for Dark)");
    // Two more clicks go from Light over Dark back to System, which closes the circle of three.
    click(button);
    click(button);
    EXPECT_EQ(store->settings().appearanceMode, AppearanceMode::system);
}

TEST_F(PanelView, ResizeHandlesSitOnEdgesAndCornersAndHoldTheMinimum)
{
    showPanel();
    panel->setGeometry(100, 100, 600, 500);
    const auto handles = view->resizeHandles();
    // Four edges and four corners, each with a handle that must lie wholly inside the view to be
    // reachable.
    ASSERT_EQ(handles.size(), 8);
    const QRect area = view->rect();
    for (WindowResizeHandle* handle : handles) {
        EXPECT_TRUE(area.contains(handle->geometry())) << int(handle->edge());
        EXPECT_FALSE(handle->accessibleName().isEmpty());
    }
    WindowResizeHandle* left = nullptr;
    for (WindowResizeHandle* h : handles)
        if (h->edge() == ResizeEdge::left)
            left = h;
    ASSERT_TRUE(left);
    const QPoint start = left->rect().center();
    QTest::mousePress(left, Qt::LeftButton, {}, start);
    // A move made by hand with the left button held down. Its global position matters, because the
    // handle itself moves along with the edge it drags.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(100, 0)), left->mapToGlobal(QPointF(start + QPoint(100, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(left, &move);
    QTest::mouseRelease(left, Qt::LeftButton, {}, start + QPoint(100, 0));
    // Dragging the left edge 100 to the right would make the width 500, so it is held at the
    // minimum of 510.
    EXPECT_EQ(panel->geometry().width(), 510);
    // The right edge must stay at 699 while the left one moves. With the width held at 510, the
    // left edge stops at 190 and the panel is not pushed along.
    EXPECT_EQ(panel->geometry().right(), 100 + 600 - 1);
}

// "Load from file…" runs a modal file dialog, which takes the keyboard
// while it shows; here a plain modal dialog of ours stands in for it.
class LoadFromFile : public PanelViewFixture {
protected:
    void adjustServices(BoardOverlayView::Services& s) override
    {
        // Replaces the service that asks for a file, so the code around it runs as usual but no
        // system dialog opens.
        s.textFiles.chooseFile = [this](QWidget* parent) {
            QDialog dialog(parent ? parent->window() : nullptr);
            dialog.setWindowTitle(QStringLiteral("Load Text File"));
            // The dialog's exec blocks until it is closed, so the answer has to come from a timer
            // running in its event loop.
            QTimer answer;
            QObject::connect(&answer, &QTimer::timeout, &dialog, [&] {
                // Looks again every ten milliseconds until the dialog is the active window, so the
                // answer comes only after the keyboard has really moved away from the panel.
                if (!dialog.isActiveWindow())
                    return;
                // Noted before the dialog is accepted, as the question is whether the panel still
                // counts as holding the keyboard while another window of the program has it.
                panelHeldWhileChoosing = panel->holdsKeyboard();
                dialog.accept();
            });
            answer.start(10);
            dialog.exec();
            return writeFile(QStringLiteral("notes.txt"), "From the file");
        };
    }
    bool panelHeldWhileChoosing = false;
};

TEST_F(LoadFromFile, TypingAfterTheFileDialogGoesOnInTheEditor)
{
    FrontApp editor;
    editor.windowId = 0x4200011;
    front.setFrontmost(editor);
    showPanel();
    view->presentAddText();
    AddTextDialog* addText = view->addTextDialog();
    QTRY_VERIFY_WITH_TIMEOUT(addText->editor()->hasFocus() && panel->holdsKeyboard(), 3000);

    QAbstractButton* load = nullptr;
    for (QAbstractButton* button : addText->findChildren<QAbstractButton*>())
        if (button->accessibleName() == QStringLiteral("Load from file\u2026"))
            load = button;
    ASSERT_TRUE(load);
    // The click returns after the modal dialog has closed and the file has been read, so the
    // results can be checked right after it.
    load->click();
    EXPECT_TRUE(panelHeldWhileChoosing);
    EXPECT_EQ(addText->text(), QStringLiteral("From the file"));

    // The keyboard is the panel's again, in the editor: typed keys land there.
    QTRY_VERIFY_WITH_TIMEOUT(panel->isActiveWindow() && addText->editor()->hasFocus(), 3000);
    EXPECT_TRUE(panel->holdsKeyboard());
    // Puts the cursor behind the loaded text, so that the typed words follow it.
    addText->editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" and typed"));
    EXPECT_EQ(addText->text(), QStringLiteral("From the file and typed"));
    // The keyboard moved only between windows of this program, so the other program must not have
    // been activated in between.
    EXPECT_TRUE(front.activations().isEmpty());

    // Closing the dialog gives the keyboard back to the program that had it
    // before the panel took it.
    addText->dismiss();
    QTRY_VERIFY_WITH_TIMEOUT(!panel->holdsKeyboard(), 3000);
    // One activation in all: the panel still remembers the program it took the keyboard from, in
    // spite of the file dialog.
    EXPECT_EQ(front.activations(), QList<quint64>{0x4200011});
}

} // namespace
