// The board panel shows one dialog at a time, in a fixed order: a dialog
// that comes later waits, keeping what the user typed, while an earlier one
// is up, and the keyboard goes to the one that shows. Here Add Text against
// the dialogs that come before it, drawn offscreen.
#include "../PanelViewFixture.h"
#include "boards/panel/AddTextDialog.h"
#include "boards/panel/BoardEditItemDialog.h"
#include "boards/panel/BoardLabelEditor.h"
#include "boards/panel/BoardOpenDialog.h"
#include "boards/panel/BoardSaveLayer.h"
#include "boards/panel/HighlightedTextEditor.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QUrl>

using namespace quorvane;
using namespace quorvane::test;

namespace {

class DialogOrder : public PanelViewFixture {
protected:
    void SetUp() override
    {
        PanelViewFixture::SetUp();
        home = addBoard("Home", {textItem("kept at home")});
        editor.windowId = 0x4200031;
        front.setFrontmost(editor);
        session->start();
        showPanel();
        textFile = writeFile("note.txt", "dropped text");
    }

    // The open board: never saved with two items, or "Home" as saved.
    void startBoard(bool saved)
    {
        session->clear();
        if (saved)
            session->loadFromBoard(*library->board(home.id));
        else
            session->addItems({"one", "two"});
        session->start();
    }

    static bool holdsFocus(QWidget* widget)
    {
        QWidget* focused = QApplication::focusWidget();
        return focused && (focused == widget || widget->isAncestorOf(focused));
    }

    Board home;
    FrontApp editor;
    QString textFile;
};

TEST_F(DialogOrder, AddTextWaitsWithItsTextWhileAnEarlierDialogShows)
{
    using Dialog = BoardPanelState::Dialog;
    const struct {
        Dialog earlier;
        bool savedBoard;
        std::function<void(BoardOverlayView&)> open;
        std::function<void(BoardOverlayView&)> close;
        // The earlier dialog is on screen.
        std::function<bool(BoardOverlayView&)> shows;
    } cases[] = {
        {Dialog::save, false, [](BoardOverlayView& v) { v.presentSave(); },
         [](BoardOverlayView& v) { v.saveFlow().dismissSaveDialog(); },
         [](BoardOverlayView& v) { return v.saveLayer()->isVisible(); }},
        {Dialog::edit, false,
         [this](BoardOverlayView& v) { v.editItemDialog()->present(session->items().first().id); },
         [](BoardOverlayView& v) { v.editItemDialog()->dismiss(); },
         [](BoardOverlayView& v) { return v.editItemDialog()->isShowing() && v.editItemDialog()->isVisible(); }},
        {Dialog::open, true, [](BoardOverlayView& v) { v.attemptOpen(); },
         [](BoardOverlayView& v) { v.saveFlow().dismissOpenDialog(); },
         [](BoardOverlayView& v) { return v.openDialog()->isShown() && v.openDialog()->isVisible(); }},
        {Dialog::closeConfirm, false, [](BoardOverlayView& v) { v.attemptClose(); },
         [](BoardOverlayView& v) { v.saveFlow().dismissConfirm(); },
         [](BoardOverlayView& v) { return v.saveLayer()->isVisible(); }},
        {Dialog::openConfirm, false, [](BoardOverlayView& v) { v.attemptOpen(); },
         [](BoardOverlayView& v) { v.saveFlow().dismissConfirm(); },
         [](BoardOverlayView& v) { return v.saveLayer()->isVisible(); }},
    };
    AddTextDialog* addText = view->addTextDialog();
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.earlier));
        startBoard(c.savedBoard);
        const qsizetype activationsBefore = front.activations().size();

        // A text file dropped while the earlier dialog is up waits for it.
        c.open(*view);
        ASSERT_EQ(view->state().currentDialog(), c.earlier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->holdsKeyboard(); }, 30000));
        view->handleDroppedUrl(QUrl::fromLocalFile(textFile));
        ASSERT_TRUE(QTest::qWaitFor([&] { return addText->isOpen(); }, 30000));
        EXPECT_FALSE(addText->isShowing());
        EXPECT_FALSE(addText->isVisible());
        EXPECT_EQ(view->state().currentDialog(), c.earlier);
        EXPECT_TRUE(c.shows(*view));
        // The earlier dialog keeps the keyboard.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(holdsFocus(addText));
        EXPECT_TRUE(panel->holdsKeyboard());

        // It closes: Add Text comes with the dropped text and the keyboard.
        c.close(*view);
        EXPECT_EQ(view->state().currentDialog(), Dialog::addText);
        EXPECT_TRUE(addText->isShowing());
        EXPECT_TRUE(addText->isVisible());
        EXPECT_EQ(addText->text(), "dropped text");
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->holdsKeyboard(); }, 30000));
        if (panel->isActiveWindow())
            ASSERT_TRUE(QTest::qWaitFor([&] { return addText->editor()->hasFocus(); }, 30000));

        // The earlier dialog opened over Add Text hides it, the text kept,
        // and takes the keyboard over without handing it out of the panel.
        addText->setText("typed meanwhile");
        c.open(*view);
        EXPECT_EQ(view->state().currentDialog(), c.earlier);
        EXPECT_FALSE(addText->isShowing());
        EXPECT_FALSE(addText->isVisible());
        EXPECT_TRUE(addText->isOpen());
        EXPECT_TRUE(c.shows(*view));
        QCoreApplication::processEvents();
        EXPECT_TRUE(panel->holdsKeyboard());
        EXPECT_FALSE(holdsFocus(addText));
        EXPECT_EQ(front.activations().size(), activationsBefore);

        c.close(*view);
        EXPECT_TRUE(addText->isShowing());
        EXPECT_EQ(addText->text(), "typed meanwhile");

        // Closing Add Text itself gives the keyboard back.
        addText->dismiss();
        EXPECT_EQ(view->state().currentDialog(), Dialog::none);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->holdsKeyboard(); }, 30000));
        EXPECT_EQ(front.activations().size(), activationsBefore + 1);
        EXPECT_EQ(front.activations().last(), editor.windowId);
    }
}

// Add Text comes before the label editor: the editor waits, its text kept,
// and a dismissed Add Text that was waiting never shows nor takes the
// keyboard.
TEST_F(DialogOrder, AddTextHidesTheLabelEditorAndAWaitingAddTextCanBeDismissed)
{
    startBoard(false);
    BoardLabelEditor* labels = view->labelEditor();
    labels->present(session->items().first().id, QStringLiteral("tag"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->holdsKeyboard(); }, 30000));
    view->handleDroppedUrl(QUrl::fromLocalFile(textFile));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->addTextDialog()->isShowing(); }, 30000));
    EXPECT_FALSE(labels->isVisible());
    EXPECT_TRUE(panel->holdsKeyboard());
    view->addTextDialog()->dismiss();
    EXPECT_TRUE(labels->isVisible());
    EXPECT_EQ(labels->field()->text(), "tag");
    labels->dismiss();

    // Dropped behind the edit dialog, then dismissed before its turn.
    view->editItemDialog()->present(session->items().first().id);
    view->handleDroppedUrl(QUrl::fromLocalFile(textFile));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->addTextDialog()->isOpen(); }, 30000));
    view->addTextDialog()->dismiss();
    EXPECT_TRUE(view->editItemDialog()->isShowing());
    view->editItemDialog()->dismiss();
    EXPECT_EQ(view->state().currentDialog(), BoardPanelState::Dialog::none);
    EXPECT_FALSE(view->addTextDialog()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->holdsKeyboard(); }, 30000));
}

// The close and open questions come after the edit dialog: asked while it
// is up (the picker can ask), a question waits hidden and comes, with the
// keyboard, once the edit dialog closes.
TEST_F(DialogOrder, TheQuestionsWaitBehindTheEditDialog)
{
    for (const bool closing : {true, false}) {
        SCOPED_TRACE(closing);
        startBoard(false);
        BoardEditItemDialog* edit = view->editItemDialog();
        edit->present(session->items().first().id);
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->holdsKeyboard(); }, 30000));
        if (closing)
            view->attemptClose();
        else
            view->attemptOpen();
        EXPECT_EQ(view->saveFlow().step(),
                  closing ? BoardSaveFlow::Step::closeConfirm : BoardSaveFlow::Step::openConfirm);
        EXPECT_EQ(view->state().currentDialog(), BoardPanelState::Dialog::edit);
        EXPECT_FALSE(view->saveLayer()->isVisible());
        EXPECT_TRUE(edit->isVisible());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(holdsFocus(view->saveLayer()));
        EXPECT_TRUE(panel->holdsKeyboard());

        edit->dismiss();
        EXPECT_TRUE(view->saveLayer()->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->holdsKeyboard(); }, 30000));
        if (panel->isActiveWindow())
            ASSERT_TRUE(QTest::qWaitFor([&] { return holdsFocus(view->saveLayer()); }, 30000));
        QTest::keyClick(view->saveLayer(), Qt::Key_Escape);
        EXPECT_EQ(view->saveFlow().step(), BoardSaveFlow::Step::idle);
        EXPECT_FALSE(view->saveLayer()->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->holdsKeyboard(); }, 30000));
        EXPECT_EQ(closes, 0);
    }
}

} // namespace
