// On a real X server with a window manager: the board panel opens over a
// foreign line edit without taking its keyboard, a click into the panel's
// search takes the keyboard for typing, and Escape gives it back to the
// line edit, or to a window of our own that had it. A file dialog opened
// from the panel lends the keyboard to the panel's field again when done.
// A window of ours that closes while the panel shows (the picker) leaves
// the keyboard to the line edit, not to the panel.
// A row's in-place editor takes the keyboard while it is open.
#include "BoardFixture.h"
#include "PasteTarget.h"
#include "boards/BoardAssetThumbnail.h"
#include "boards/panel/AddTextDialog.h"
#include "boards/panel/BoardInlineEditor.h"
#include "boards/panel/BoardItemRow.h"
#include "boards/panel/HighlightedTextEditor.h"
#include "boards/ui/BoardItemListView.h"
#include "boards/ui/BoardOverlayView.h"
#include "boards/panel/FocusableBoardPanel.h"
#include "platform/x11/X11FrontApplication.h"
#include "platform/x11/X11WindowFocusOffers.h"
#include "ui/KeyboardOwner.h"
#include "ui/LineClampedLabel.h"

#include "store/PasteboardWriter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWindow>
#include <QVBoxLayout>

// Xlib last: its macros clash with names in the headers above.
#include "WindowManagerSync.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

quint64 focusedWindow()
{
    bool ok = false;
    const quint64 id = runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed().toULongLong(&ok);
    return ok ? id : 0;
}

// Who has the keyboard, for a failure's message: the focused window with
// its title and class, and what the panel and Qt believe.
std::string keyboardReport(FocusableBoardPanel& panel)
{
    const quint64 focus = focusedWindow();
    const QString id = QString::number(focus);
    const QString title = QString::fromUtf8(runTool(QStringLiteral("xdotool"), {"getwindowname", id})).trimmed();
    const QString wmClass = QString::fromUtf8(runTool(QStringLiteral("xprop"), {"-id", id, "WM_CLASS"})).trimmed();
    const QWidget* widget = QApplication::focusWidget();
    const QWindow* window = QGuiApplication::focusWindow();
    return QStringLiteral("X focus on 0x%1 \"%2\" (%3); panel 0x%4 holds the keyboard: %5, is active: %6; "
                          "Qt's focus window: \"%7\", focus widget: %8")
        .arg(QString::number(focus, 16), title, wmClass, QString::number(quint64(panel.winId()), 16))
        .arg(panel.holdsKeyboard())
        .arg(panel.isActiveWindow())
        .arg(window ? window->title() : QStringLiteral("none"),
             widget ? widget->objectName() + QStringLiteral(" (") + widget->metaObject()->className() + QLatin1Char(')')
                    : QStringLiteral("none"))
        .toStdString();
}

// The middle of `widget` on the screen, from where the window manager put
// the panel (Qt may not have heard of the move yet).
QPoint onScreen(QWidget& panel, QWidget* widget)
{
    const QByteArray geometry =
        runTool(QStringLiteral("xdotool"), {"search", "--name", "^Board$", "getwindowgeometry"});
    const auto match = QRegularExpression(QStringLiteral("Position: (\\d+),(\\d+)")).match(QString::fromUtf8(geometry));
    const QPoint origin = match.hasMatch() ? QPoint(match.captured(1).toInt(), match.captured(2).toInt()) : panel.pos();
    return origin + widget->mapTo(&panel, widget->rect().center());
}

class BoardPanelFocus : public BoardFixture {
protected:
    // The panel over the session's items, at a fixed place, on screen.
    BoardOverlayView* showPanel(FocusableBoardPanel& panel, X11FrontApplication& front)
    {
        defaults.set(BoardItemListView::hintSeenKey, true);
        session->addItems({"alpha", "beta", "gamma", "delta", "epsilon"});
        session->start();
        panel.setKeyboardOwner(&owner(front));
        // The window switcher's offers are heard, so that a click is seen
        // to leave the keyboard alone with them too.
        panel.setFocusOffers(&offers);
        panel.setAllowsKey(true);
        BoardOverlayView::Services s;
        s.session = session.get();
        s.library = library.get();
        s.store = store.get();
        s.defaults = &defaults;
        s.thumbnails = &BoardAssetThumbnail::shared();
        auto* view = new BoardOverlayView(s, &panel);
        panel.layout()->addWidget(view);
        panel.setGeometry(700, 80, 510, 540);
        panel.show();
        EXPECT_TRUE(waitUntil([&] { return panel.isVisible() && panel.windowHandle() && panel.windowHandle()->isExposed(); }));
        runTool(QStringLiteral("xdotool"), {"search", "--sync", "--onlyvisible", "--name", "^Board$"});
        // Whatever showing the panel asked of the window manager is done:
        // a focus it would take is taken by now.
        EXPECT_TRUE(waitForWindowManager());
        return view;
    }

    // The program's one owner of the keyboard, made on first use.
    KeyboardOwner& owner(X11FrontApplication& front)
    {
        if (!keyboard) {
            keyboard = std::make_unique<KeyboardOwner>(&front);
            keyboard->setFocusOffers(&offers);
        }
        return *keyboard;
    }
    void TearDown() override
    {
        keyboard.reset();
        BoardFixture::TearDown();
    }

    X11WindowFocusOffers offers;
    std::unique_ptr<KeyboardOwner> keyboard;
};

TEST_F(BoardPanelFocus, PanelLeavesTheKeyboardWithTheFrontWindowUntilItsSearchIsClicked)
{
    PasteTarget target;
    ASSERT_TRUE(target.waitForLine(QStringLiteral("ready"), 60000));
    quint64 lineEdit = 0;
    ASSERT_TRUE(waitUntil([&] { return (lineEdit = focusedWindow()) != 0; }, 60000));

    X11FrontApplication front;
    FocusableBoardPanel panel;
    BoardOverlayView* view = showPanel(panel, front);
    // The window manager's messages for the clicks and for the panel's own
    // requests to take the keyboard are none of the switcher's offers.
    QSignalSpy offered(&offers, &WindowFocusOffers::offered);

    // Shown, and clicked on its background: the line edit keeps the keyboard.
    EXPECT_EQ(focusedWindow(), lineEdit) << keyboardReport(panel);
    QLineEdit* search = view->itemList()->searchField();
    const QPoint row = onScreen(panel, view->itemList()->rows().at(1));
    QSignalSpy pasted(session.get(), &BoardSession::pasteStarted);
    runTool(QStringLiteral("xdotool"), {"mousemove", QString::number(row.x()), QString::number(row.y()), "click", "1"});
    ASSERT_TRUE(pasted.wait(60000)); // the row's item is on its way to the front window
    EXPECT_EQ(pasted.first().first().toInt(), 1);
    ASSERT_TRUE(waitForWindowManager());
    EXPECT_EQ(focusedWindow(), lineEdit) << keyboardReport(panel);

    // A click into the search takes the keyboard; typing filters the rows.
    const QPoint field = onScreen(panel, search);
    runTool(QStringLiteral("xdotool"), {"mousemove", QString::number(field.x()), QString::number(field.y()), "click", "1"});
    ASSERT_TRUE(waitUntil([&] { return search->hasFocus(); }, 60000)) << keyboardReport(panel);
    runTool(QStringLiteral("xdotool"), {"type", "--delay", "30", "gam"});
    ASSERT_TRUE(waitUntil([&] { return view->itemList()->rows().size() == 1; }, 60000));

    // The clear button empties the search and leaves the keyboard in it:
    // typing goes on there.
    QAbstractButton* clear = nullptr;
    for (QAbstractButton* button : view->itemList()->searchBar()->findChildren<QAbstractButton*>())
        if (button->accessibleName() == QStringLiteral("Clear search"))
            clear = button;
    ASSERT_TRUE(clear);
    const QPoint clearAt = onScreen(panel, clear);
    runTool(QStringLiteral("xdotool"), {"mousemove", QString::number(clearAt.x()), QString::number(clearAt.y()), "click", "1"});
    ASSERT_TRUE(waitUntil([&] { return search->text().isEmpty(); }, 60000));
    runTool(QStringLiteral("xdotool"), {"type", "--delay", "30", "gam"});
    ASSERT_TRUE(waitUntil([&] { return search->text() == QStringLiteral("gam"); }, 60000))
        << search->text().toStdString() << " " << keyboardReport(panel);
    EXPECT_EQ(view->itemList()->rows().size(), 1);

    // Escape empties the search and hands the keyboard back.
    runTool(QStringLiteral("xdotool"), {"key", "Escape"});
    ASSERT_TRUE(waitUntil([&] { return focusedWindow() == lineEdit; }, 60000)) << keyboardReport(panel);
    EXPECT_EQ(view->itemList()->rows().size(), 5);
    EXPECT_FALSE(panel.holdsKeyboard());
    // A key typed last, as a marker: the line edit gets its keys in order,
    // so its first text is the marker's unless something typed into the
    // search went to it.
    runTool(QStringLiteral("xdotool"), {"key", "x"});
    ASSERT_TRUE(target.waitForText(QStringLiteral("x"), 60000));
    EXPECT_EQ(target.texts(), QStringList{QStringLiteral("text x")});
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_FALSE(panel.holdsKeyboard());
}

// Without a pointer: the window manager's switcher (Alt+Tab) lands on the
// panel, whose search takes the keyboard; Down and Return paste the first
// item, and the keyboard is back with the line edit for the paste.
TEST_F(BoardPanelFocus, TheWindowSwitcherHandsThePanelTheKeyboard)
{
    PasteTarget target;
    ASSERT_TRUE(target.waitForLine(QStringLiteral("ready"), 60000));
    quint64 lineEdit = 0;
    ASSERT_TRUE(waitUntil([&] { return (lineEdit = focusedWindow()) != 0; }, 60000));

    X11FrontApplication front;
    FocusableBoardPanel panel;
    BoardOverlayView* view = showPanel(panel, front);
    EXPECT_EQ(focusedWindow(), lineEdit) << keyboardReport(panel);

    runTool(QStringLiteral("xdotool"), {"key", "alt+Tab"});
    ASSERT_TRUE(waitUntil([&] { return view->itemList()->searchField()->hasFocus(); }, 60000)) << keyboardReport(panel);
    EXPECT_EQ(focusedWindow(), quint64(panel.winId())) << keyboardReport(panel);

    QSignalSpy pasted(session.get(), &BoardSession::pasteStarted);
    runTool(QStringLiteral("xdotool"), {"key", "Down"});
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<BoardItemRow*>(QApplication::focusWidget()) != nullptr; }, 60000));
    runTool(QStringLiteral("xdotool"), {"key", "Return"});
    ASSERT_TRUE(pasted.wait(60000));
    EXPECT_EQ(pasted.first().first().toInt(), 0);
    EXPECT_TRUE(waitUntil([&] { return focusedWindow() == lineEdit; }, 60000)) << keyboardReport(panel);
    EXPECT_FALSE(panel.holdsKeyboard());
}

TEST_F(BoardPanelFocus, AWindowOfOursClosingLeavesTheKeyboardToTheProgramNotThePanel)
{
    // Following the activations from before the line edit takes the keyboard.
    X11FrontApplication front;
    PasteTarget target;
    ASSERT_TRUE(target.waitForLine(QStringLiteral("ready"), 60000));
    quint64 lineEdit = 0;
    ASSERT_TRUE(waitUntil([&] { return (lineEdit = focusedWindow()) != 0; }, 60000));

    // A window of ours takes the keyboard, as the picker does; the panel
    // comes up while it has it, as a board opened from the picker does.
    QLineEdit picker;
    picker.setWindowTitle(QStringLiteral("Picker"));
    picker.setGeometry(100, 100, 300, 40);
    picker.show();
    owner(front).take(&picker);
    ASSERT_TRUE(waitUntil([&] { return focusedWindow() == quint64(picker.winId()); }, 60000));
    FocusableBoardPanel panel;
    BoardOverlayView* view = showPanel(panel, front);
    ASSERT_EQ(focusedWindow(), quint64(picker.winId())) << keyboardReport(panel);

    // It closes: the keyboard goes back to the line edit, not to the panel
    // the manager would fall back on.
    picker.hide();
    ASSERT_TRUE(waitUntil([&] { return focusedWindow() == lineEdit; }, 60000)) << keyboardReport(panel);
    EXPECT_FALSE(panel.holdsKeyboard());
    EXPECT_FALSE(view->itemList()->searchField()->hasFocus());
    // And it stays there: a key typed now reaches the line edit.
    ASSERT_TRUE(waitForWindowManager());
    runTool(QStringLiteral("xdotool"), {"key", "x"});
    EXPECT_TRUE(target.waitForText(QStringLiteral("x"), 60000)) << keyboardReport(panel);
    EXPECT_EQ(focusedWindow(), lineEdit) << keyboardReport(panel);
}

TEST_F(BoardPanelFocus, TheInPlaceEditorHasTheKeyboardUntilReturnSavesOrEscapeCancels)
{
    PasteTarget target;
    ASSERT_TRUE(target.waitForLine(QStringLiteral("ready"), 60000));
    quint64 lineEdit = 0;
    ASSERT_TRUE(waitUntil([&] { return (lineEdit = focusedWindow()) != 0; }, 60000));
    runTool(QStringLiteral("xdotool"), {"type", "--delay", "30", "DOC:"});
    ASSERT_TRUE(target.waitForText(QStringLiteral("DOC:"), 60000));

    X11FrontApplication front;
    FocusableBoardPanel panel;
    BoardOverlayView* view = showPanel(panel, front);
    const struct {
        int row;
        const char* key;
        QString saved;
    } cases[] = {
        {1, "Return", QStringLiteral("betaEDIT")},
        {2, "Escape", QStringLiteral("gamma")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        BoardItemRow* row = view->itemList()->rows().at(c.row);
        const QString before = row->item().content;
        QWidget* text = nullptr;
        for (LineClampedLabel* label : row->findChildren<LineClampedLabel*>())
            if (label->text() == before)
                text = label;
        ASSERT_TRUE(text);
        const QPoint at = onScreen(panel, text);
        runTool(QStringLiteral("xdotool"), {"mousemove", QString::number(at.x()), QString::number(at.y()), "click",
                                            "--repeat", "2", "--delay", "60", "1"});
        ASSERT_TRUE(waitUntil([&] { return row->inlineEditor() && row->inlineEditor()->hasFocus(); }, 60000))
            << keyboardReport(panel) << " editing " << row->isInlineEditing() << " pasted " << session->lastPastedIndex().value_or(-1);
        ASSERT_TRUE(waitUntil([&] { return focusedWindow() == quint64(panel.winId()); }, 60000)) << keyboardReport(panel);
        runTool(QStringLiteral("xdotool"), {"type", "--delay", "30", "EDIT"});
        ASSERT_TRUE(waitUntil([&] { return row->inlineEditor() && row->inlineEditor()->draft() == before + "EDIT"; }, 60000))
            << keyboardReport(panel);
        runTool(QStringLiteral("xdotool"), {"key", c.key});
        EXPECT_TRUE(waitUntil([&] { return session->items().at(c.row).content == c.saved && !view->itemList()->rowFor(session->items().at(c.row).id)->isInlineEditing(); }, 60000))
            << session->items().at(c.row).content.toStdString();
        // The keyboard is back with the line edit, which got none of the keys.
        EXPECT_TRUE(waitUntil([&] { return focusedWindow() == lineEdit; }, 60000)) << keyboardReport(panel);
        EXPECT_FALSE(panel.holdsKeyboard());
        EXPECT_EQ(target.text(), QStringLiteral("DOC:"));
    }
    ASSERT_TRUE(waitForWindowManager());
    runTool(QStringLiteral("xdotool"), {"key", "x"});
    EXPECT_TRUE(target.waitForText(QStringLiteral("DOC:x"), 60000)) << keyboardReport(panel);
}

TEST_F(BoardPanelFocus, TheKeyboardGoesBackToAWindowOfOursThatHadIt)
{
    X11FrontApplication front;
    // A window of this program (as the settings window is) has the keyboard.
    QLineEdit own;
    own.setWindowTitle(QStringLiteral("Own Window"));
    own.setGeometry(100, 100, 300, 40);
    own.show();
    own.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return own.hasFocus() && focusedWindow() != 0; }, 60000));
    const quint64 ownWindow = focusedWindow();

    FocusableBoardPanel panel;
    BoardOverlayView* view = showPanel(panel, front);
    EXPECT_EQ(focusedWindow(), ownWindow) << keyboardReport(panel);

    QLineEdit* search = view->itemList()->searchField();
    const QPoint field = onScreen(panel, search);
    runTool(QStringLiteral("xdotool"), {"mousemove", QString::number(field.x()), QString::number(field.y()), "click", "1"});
    ASSERT_TRUE(waitUntil([&] { return search->hasFocus(); }, 60000)) << keyboardReport(panel);

    // Escape empties the search it was typed into and gives the keyboard back.
    runTool(QStringLiteral("xdotool"), {"type", "--delay", "30", "be"});
    ASSERT_TRUE(waitUntil([&] { return search->text() == QStringLiteral("be"); }, 60000)) << keyboardReport(panel);
    runTool(QStringLiteral("xdotool"), {"key", "Escape"});
    EXPECT_TRUE(waitUntil([&] { return focusedWindow() == ownWindow && own.hasFocus(); }, 60000)) << keyboardReport(panel);
    EXPECT_FALSE(panel.holdsKeyboard());
    EXPECT_TRUE(search->text().isEmpty());
}

TEST_F(BoardPanelFocus, AfterLoadFromFileTypingGoesOnInTheAddTextEditor)
{
    PasteTarget target;
    ASSERT_TRUE(target.waitForLine(QStringLiteral("ready")));
    quint64 lineEdit = 0;
    ASSERT_TRUE(waitUntil([&] { return (lineEdit = focusedWindow()) != 0; }));

    X11FrontApplication front;
    FocusableBoardPanel panel;
    BoardOverlayView* view = showPanel(panel, front);
    const QString file = writeFile(QStringLiteral("notes.txt"), "From the file");
    AddTextDialog* addText = view->addTextDialog();
    view->presentAddText();
    ASSERT_TRUE(waitUntil([&] { return addText->editor()->hasFocus() && focusedWindow() == panel.winId(); }, 10000)) << keyboardReport(panel);

    // The real file dialog comes up and gets the keyboard; the file's path
    // is typed into it and Return pressed, as a user would.
    quint64 dialogWindow = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || focusedWindow() != dialog->winId())
            return;
        answer.stop();
        dialogWindow = dialog->winId();
        runTool(QStringLiteral("xdotool"), {"type", "--delay", "20", file});
        runTool(QStringLiteral("xdotool"), {"key", "Return"});
    });
    answer.start(50);
    QAbstractButton* load = nullptr;
    for (QAbstractButton* button : addText->findChildren<QAbstractButton*>())
        if (button->accessibleName() == QStringLiteral("Load from file\u2026"))
            load = button;
    ASSERT_TRUE(load);
    const QPoint at = onScreen(panel, load);
    runTool(QStringLiteral("xdotool"), {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    ASSERT_TRUE(waitUntil([&] { return addText->text() == QStringLiteral("From the file"); }, 20000));
    EXPECT_NE(dialogWindow, 0u);

    // The keyboard is the panel's again: typed keys land in the editor.
    ASSERT_TRUE(waitUntil([&] { return focusedWindow() == panel.winId() && addText->editor()->hasFocus(); }, 10000)) << keyboardReport(panel);
    addText->editor()->moveCursor(QTextCursor::End);
    runTool(QStringLiteral("xdotool"), {"type", "--delay", "30", " and typed"});
    EXPECT_TRUE(waitUntil([&] { return addText->text() == QStringLiteral("From the file and typed"); }, 10000))
        << addText->text().toStdString();
    EXPECT_TRUE(target.texts().isEmpty()) << target.lines().join('\n').toStdString();

    // Closed, the dialog hands the keyboard back to the line edit.
    addText->dismiss();
    EXPECT_TRUE(waitUntil([&] { return focusedWindow() == lineEdit; }, 10000)) << keyboardReport(panel);
}

} // namespace
