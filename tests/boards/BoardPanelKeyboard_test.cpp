// The board panel without a pointer: the window manager's switcher hands
// the panel the keyboard, which lands in the search field (or the first
// row when there is none); the keys then move among the rows, paste, open
// the menu, remove and give the keyboard back.
#include "AccessibleEvents.h"
#include "FocusRingProbe.h"
#include "PanelViewFixture.h"
#include "boards/BoardSaveFlow.h"
#include "boards/panel/AddTextDialog.h"
#include "boards/panel/BoardAddButton.h"
#include "boards/panel/BoardSaveLayer.h"
#include "boards/panel/BoardItemRow.h"
#include "boards/panel/FocusableBoardPanel.h"
#include "boards/ui/BoardItemListView.h"
#include "boards/ui/BoardOverlayView.h"
#include "boards/panel/BoardPanelControls.h"
#include "boards/ui/BoardPanelHeader.h"
#include "platform/fake/FakeWindowFocusOffers.h"
#include "store/PasteboardWriter.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace quorvane;
using namespace quorvane::test;

namespace {

class BoardPanelKeyboard : public PanelViewFixture {
protected:
    // Shows the panel over `items` and hands it the keyboard as the
    // window switcher does.
    void openWithKeyboard(const QStringList& items)
    {
        session->addItems(items);
        panel->setFocusOffers(&offers);
        keyboard->setFocusOffers(&offers);
        panel->setAllowsKey(true); // as showing the panel does
        showPanel();
        offerKeyboard();
    }
    void offerKeyboard()
    {
        offers.offer(quint64(panel->winId()));
        ASSERT_TRUE(panel->holdsKeyboard());
        // Offscreen there is no window manager to carry out the panel's
        // request to be activated: the test does it.
        QApplication::setActiveWindow(panel.get());
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() != nullptr; }, 60000));
    }

    BoardItemListView* list() const { return view->itemList(); }
    QString focusedItem() const
    {
        auto* row = qobject_cast<BoardItemRow*>(QApplication::focusWidget());
        return row ? row->item().content : QString();
    }
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }

    FakeWindowFocusOffers offers;
};

TEST_F(BoardPanelKeyboard, AnOfferForAnotherWindowOrWithoutOffersLeavesTheKeyboardAlone)
{
    session->addItems({"alpha", "beta"});
    panel->setAllowsKey(true);
    showPanel();
    offers.offer(quint64(panel->winId())); // not listened to yet
    panel->setFocusOffers(&offers);
    offers.offer(quint64(panel->winId()) + 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel->holdsKeyboard());
}

// The manager falling back on the panel after a window of ours went is no
// choice of the user's: the keyboard goes to the program in front before
// our windows, and the panel's search never gets it.
TEST_F(BoardPanelKeyboard, TheManagersFallbackPassesTheKeyboardToTheProgramInFront)
{
    FrontApp editor;
    editor.windowId = 77;
    front.setFrontmost(editor);
    session->addItems({"alpha", "beta", "gamma", "delta", "epsilon"});
    panel->setFocusOffers(&offers);
    keyboard->setFocusOffers(&offers);
    panel->setAllowsKey(true);
    showPanel();
    // Offscreen, a window shown is made active: it is not, on a desktop.
    panel->giveKeyboardBack();
    QApplication::setActiveWindow(nullptr);
    const QList<quint64> before = front.activations();
    offers.fallBack(quint64(panel->winId()) + 1); // another window's
    EXPECT_EQ(front.activations(), before);
    offers.fallBack(quint64(panel->winId()));
    EXPECT_EQ(front.activations(), before + QList<quint64>{77});
    EXPECT_FALSE(panel->holdsKeyboard());
    EXPECT_FALSE(list()->searchField()->hasFocus());

    // Holding the keyboard (the user chose the panel), a fallback changes nothing.
    offerKeyboard();
    const QList<quint64> held = front.activations();
    offers.fallBack(quint64(panel->winId()));
    EXPECT_EQ(front.activations(), held);
    EXPECT_TRUE(panel->holdsKeyboard());
}

TEST_F(BoardPanelKeyboard, TheKeyboardLandsInTheSearchOrElseInTheFirstRow)
{
    {
        SCOPED_TRACE("five items: a search field");
        openWithKeyboard({"alpha", "beta", "gamma", "delta", "epsilon"});
        EXPECT_EQ(QApplication::focusWidget(), list()->searchField());
        // Down from the search reaches the first row, Up goes back.
        press(Qt::Key_Down);
        EXPECT_EQ(focusedItem(), QStringLiteral("alpha"));
        press(Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), list()->searchField());
        panel->giveKeyboardBack();
        QApplication::setActiveWindow(nullptr);
    }
    for (int i = 0; i < 3; ++i)
        session->remove(0);
    QCoreApplication::processEvents();
    {
        SCOPED_TRACE("two items: no search field");
        offerKeyboard();
        EXPECT_EQ(focusedItem(), QStringLiteral("delta"));
    }
}

TEST_F(BoardPanelKeyboard, ArrowsWalkTheRowsAndStopAtTheEnds)
{
    openWithKeyboard({"one", "two", "three"});
    const struct {
        int key;
        const char* focused;
    } steps[] = {{Qt::Key_Up, "one"},   {Qt::Key_Down, "two"}, {Qt::Key_Down, "three"},
                 {Qt::Key_Down, "three"}, {Qt::Key_Up, "two"}};
    for (const auto& step : steps) {
        press(step.key);
        EXPECT_EQ(focusedItem(), QString::fromLatin1(step.focused));
    }
}

// The order decides which key pastes which item: Alt with an arrow (or the
// row's Move Up and Move Down) moves the focused row's item past the row
// shown beside it, the keyboard stays on it, and its new key is told.
TEST_F(BoardPanelKeyboard, AltArrowsAndTheMenuReorderTheItemsAndTellTheNewKey)
{
    openWithKeyboard({"one", "two", "three"});
    const auto order = [&] {
        QStringList contents;
        for (const BoardItem& item : session->items())
            contents << item.content;
        return contents.join(QLatin1Char(' '));
    };
    const struct {
        int key;
        const char* order;
        const char* told; // the toast a screen reader reads, "" for none
    } steps[] = {
        {Qt::Key_Down, "two one three", "\u201Cone\u201D now pastes with Super+Alt+2"},
        {Qt::Key_Down, "two three one", "\u201Cone\u201D now pastes with Super+Alt+3"},
        {Qt::Key_Down, "two three one", ""}, // the last stays last
        {Qt::Key_Up, "two one three", "\u201Cone\u201D now pastes with Super+Alt+2"},
    };
    // Where the keyboard lands on the way, as a screen reader hears each
    // move: only ever on the moved item, never the list or a neighbour.
    QStringList landings;
    const QMetaObject::Connection watch =
        QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* now) {
            const auto* row = qobject_cast<BoardItemRow*>(now);
            landings << (row ? row->item().content : QString::fromLatin1(now ? now->metaObject()->className() : "none"));
        });
    for (const auto& step : steps) {
        SCOPED_TRACE(step.order);
        toasts.clear();
        landings.clear();
        press(step.key, Qt::AltModifier);
        EXPECT_EQ(order(), QString::fromLatin1(step.order));
        ASSERT_TRUE(waitUntil([&] { return focusedItem() == QStringLiteral("one"); }, 60000)) << focusedItem().toStdString();
        EXPECT_EQ(toasts, *step.told ? QStringList{QString::fromUtf8(step.told)} : QStringList());
        EXPECT_LE(landings.size(), 1) << landings.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(landings.isEmpty() || landings == QStringList{QStringLiteral("one")})
            << landings.join(QStringLiteral(", ")).toStdString();
    }
    QObject::disconnect(watch);
    EXPECT_TRUE(session->hasUnsavedChanges());

    // The menu's entries do the same; the first row cannot go up.
    list()->rows().first()->setFocus();
    std::unique_ptr<QMenu> menu(list()->rows().first()->createContextMenu());
    QAction* up = nullptr;
    QAction* down = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("Move Up"))
            up = action;
        if (action->text() == QStringLiteral("Move Down"))
            down = action;
    }
    ASSERT_TRUE(up && down);
    EXPECT_FALSE(up->isEnabled());
    down->trigger();
    EXPECT_EQ(order(), QStringLiteral("one two three"));
    ASSERT_TRUE(waitUntil([&] { return focusedItem() == QStringLiteral("two"); }, 60000)) << focusedItem().toStdString();
}

// While a search hides rows, the item moves past the row the user sees.
TEST_F(BoardPanelKeyboard, AReorderDuringASearchPassesTheRowShownBesideIt)
{
    openWithKeyboard({"apple", "x1", "x2", "apricot", "x3"});
    QTest::keyClicks(list()->searchField(), "ap");
    ASSERT_TRUE(waitUntil([&] { return list()->shownItemCount() == 2; }, 60000));
    press(Qt::Key_Down);
    ASSERT_EQ(focusedItem(), QStringLiteral("apple"));
    press(Qt::Key_Down, Qt::AltModifier);
    QStringList contents;
    for (const BoardItem& item : session->items())
        contents << item.content;
    EXPECT_EQ(contents, (QStringList{"x1", "x2", "apricot", "apple", "x3"}));
    EXPECT_EQ(toasts.value(0), QStringLiteral("\u201Capple\u201D now pastes with Super+Alt+4"));
}

TEST_F(BoardPanelKeyboard, ReturnPastesTheFocusedRowAndGivesTheKeyboardBack)
{
    openWithKeyboard({"one", "two", "three"});
    press(Qt::Key_Down);
    QSignalSpy pasted(session.get(), &BoardSession::pasteStarted);
    press(Qt::Key_Return);
    ASSERT_TRUE(pasted.wait(60000));
    EXPECT_EQ(pasted.first().first().toInt(), 1);
    EXPECT_FALSE(panel->holdsKeyboard());
}

TEST_F(BoardPanelKeyboard, DeleteRemovesTheRowAndTheFocusStaysInTheList)
{
    openWithKeyboard({"one", "two", "three"});
    press(Qt::Key_Down);
    press(Qt::Key_Delete);
    EXPECT_EQ(session->items().size(), 2);
    ASSERT_TRUE(waitUntil([&] { return focusedItem() == QStringLiteral("three"); }, 60000)) << focusedItem().toStdString();
    ASSERT_TRUE(waitUntil([&] { return alertsShowingIn(panel.get()).contains(QStringLiteral("Removed \u201Ctwo\u201D")); },
                          60000))
        << "a screen reader hears what went: " << alertsShowingIn(panel.get()).join(", ").toStdString();
    // The last row goes: its neighbour above takes the focus.
    press(Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return focusedItem() == QStringLiteral("one"); }, 60000)) << focusedItem().toStdString();
    EXPECT_TRUE(panel->holdsKeyboard());
    ASSERT_EQ(session->items().size(), 1);
    EXPECT_EQ(session->items().first().content, QStringLiteral("one"));
}

// Escape leaves the panel as its close button does, from the empty search,
// a row or a button alike (a board with unsaved work asks first); a search
// with text is emptied first, and the keyboard goes back.
TEST_F(BoardPanelKeyboard, EscapeFromTheSearchARowOrAButtonClosesThePanel)
{
    const Board saved = addBoard("Saved", {textItem("alpha"), textItem("beta"), textItem("gamma"), textItem("delta"),
                                           textItem("epsilon")});
    session->loadFromBoard(saved);
    session->start();
    panel->setFocusOffers(&offers);
    panel->setAllowsKey(true);
    showPanel();
    const struct {
        const char* from;
        std::function<QWidget*()> focus;
    } cases[] = {
        {"the empty search", [this] { return static_cast<QWidget*>(list()->searchField()); }},
        {"a row", [this] { return static_cast<QWidget*>(list()->rows().at(1)); }},
        {"a button of the header", [this] { return static_cast<QWidget*>(view->header()->appearanceButton()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        offerKeyboard();
        QWidget* target = c.focus();
        ASSERT_TRUE(target);
        target->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), target);
        const int before = closes;
        press(Qt::Key_Escape);
        EXPECT_EQ(closes, before + 1);
        panel->giveKeyboardBack();
    }

    // A query typed: the first Escape only empties it and gives the keyboard back.
    offerKeyboard();
    QTest::keyClicks(list()->searchField(), "alp");
    const int before = closes;
    press(Qt::Key_Escape);
    EXPECT_TRUE(list()->searchField()->text().isEmpty());
    EXPECT_FALSE(panel->holdsKeyboard());
    EXPECT_EQ(closes, before);
}

// A card over the panel gives back exactly the keyboard it took. The user
// came to the panel (the window switcher) and changed something: the
// question before closing, or before opening another board, or Add Text,
// closed with Escape or Cancel, leaves the keyboard in the panel, on the
// row that had it, and the next Down still walks the rows rather than
// reaching the program beneath. The panel that took the keyboard only for
// the card gives it back to that program.
TEST_F(BoardPanelKeyboard, ACardGivesBackOnlyTheKeyboardItTook)
{
    FrontApp editor;
    editor.windowId = 77;
    front.setFrontmost(editor);
    addBoard("Elsewhere", {textItem("far")}); // something the Open sheet offers
    openWithKeyboard({"one", "two", "three"}); // a new board: unsaved work
    const auto cancelOnCard = [this] {
        for (auto* button : view->saveLayer()->findChildren<QAbstractButton*>())
            if (button->isVisible() && button->text() == QStringLiteral("Cancel"))
                return button->click();
        ADD_FAILURE() << "no Cancel on the card";
    };
    const struct {
        const char* card;
        std::function<void()> open;
        std::function<bool()> shows;
        std::function<void()> close;
    } cards[] = {
        {"the question before closing, closed by Escape", [this] { view->attemptClose(); },
         [this] { return view->saveFlow().step() == BoardSaveFlow::Step::closeConfirm; }, [] { press(Qt::Key_Escape); }},
        {"the question before closing, closed by Cancel", [this] { view->attemptClose(); },
         [this] { return view->saveFlow().step() == BoardSaveFlow::Step::closeConfirm; }, cancelOnCard},
        {"the question before opening another board", [this] { view->attemptOpen(); },
         [this] { return view->saveFlow().step() == BoardSaveFlow::Step::openConfirm; }, [] { press(Qt::Key_Escape); }},
        {"Add Text, closed by Escape", [this] { view->presentAddText(); },
         [this] { return view->addTextDialog()->isShowing(); }, [] { press(Qt::Key_Escape); }},
    };
    // The programs asked to take the keyboard (not the panel itself, which
    // the owner asks again when a busy machine confirms it late).
    const auto programActivations = [this] {
        QList<quint64> programs = front.activations();
        programs.removeAll(quint64(panel->winId()));
        return programs;
    };
    const auto cardHasKeyboard = [&](const auto& card) {
        return card.shows() && panel->holdsKeyboard() && QApplication::focusWidget()
               && FocusableBoardPanel::isInBorrower(QApplication::focusWidget());
    };
    for (const auto& card : cards) {
        {
            SCOPED_TRACE(std::string(card.card) + ", the user came to the panel");
            offerKeyboard();
            list()->rows().at(1)->setFocus(Qt::TabFocusReason);
            const QList<quint64> before = programActivations();
            card.open();
            ASSERT_TRUE(waitUntil([&] { return cardHasKeyboard(card); }, 60000));
            card.close();
            ASSERT_TRUE(waitUntil([&] { return !card.shows() && !view->saveLayer()->isVisible(); }, 60000));
            EXPECT_TRUE(panel->holdsKeyboard());
            EXPECT_EQ(programActivations(), before) << "the program beneath was given the keyboard";
            ASSERT_TRUE(waitUntil([&] { return focusedItem() == QStringLiteral("two"); }, 60000));
            press(Qt::Key_Down);
            EXPECT_EQ(focusedItem(), QStringLiteral("three"));
            EXPECT_EQ(closes, 0);
            panel->giveKeyboardBack();
            QApplication::setActiveWindow(nullptr);
        }
        {
            SCOPED_TRACE(std::string(card.card) + ", the panel took the keyboard for the card");
            const QList<quint64> before = programActivations();
            card.open();
            ASSERT_TRUE(waitUntil([&] { return card.shows() && panel->holdsKeyboard(); }, 60000));
            QApplication::setActiveWindow(panel.get()); // as the window manager would
            ASSERT_TRUE(waitUntil([&] { return cardHasKeyboard(card); }, 60000));
            card.close();
            ASSERT_TRUE(waitUntil([&] { return !card.shows() && !panel->holdsKeyboard(); }, 60000));
            EXPECT_EQ(programActivations(), before + QList<quint64>{editor.windowId});
            QApplication::setActiveWindow(nullptr);
        }
    }
}

TEST_F(BoardPanelKeyboard, TheMenuKeyOpensTheRowsMenuWithItsEditAndDelete)
{
    openWithKeyboard({"one", "two"});
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        press(key, modifiers);
        QMenu* menu = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 60000));
        QStringList entries;
        for (QAction* action : menu->actions())
            entries << action->text();
        EXPECT_TRUE(entries.contains(QStringLiteral("Edit")) && entries.contains(QStringLiteral("Delete")))
            << entries.join(QLatin1Char('|')).toStdString();
        // The first entry is lit, so Return takes it at once.
        ASSERT_TRUE(menu->activeAction());
        EXPECT_EQ(menu->activeAction()->text(), QStringLiteral("Edit"));
        menu->close();
        ASSERT_TRUE(waitUntil([] { return !QApplication::activePopupWidget(); }, 60000));
        // Back on the row for the next key.
        list()->rows().first()->setFocus();
    }
}

} // namespace

namespace {

QString nameOf(QWidget* widget)
{
    if (!widget)
        return QStringLiteral("(none)");
    if (auto* row = qobject_cast<BoardItemRow*>(widget))
        return QStringLiteral("row ") + row->item().content;
    return widget->accessibleName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                              : widget->accessibleName();
}

// Tab goes round every control of the panel in the order they show, the
// rows counting as one stop; each button shows a ring there, and Space and
// Return press it.
TEST_F(BoardPanelKeyboard, TabGoesRoundEveryButtonAndTheRowsAreOneStop)
{
    defaults.set(BoardItemListView::hintSeenKey, false);
    const Board saved = addBoard("Saved", {textItem("alpha"), textItem("beta"), textItem("gamma"), textItem("delta"),
                                           textItem("epsilon")});
    session->loadFromBoard(saved);
    session->start();
    panel->setFocusOffers(&offers);
    panel->setAllowsKey(true);
    showPanel();
    offerKeyboard();
    ASSERT_EQ(QApplication::focusWidget(), list()->searchField());
    press(Qt::Key_Down); // the keyboard on a row: that row is the rows' stop
    ASSERT_EQ(nameOf(QApplication::focusWidget()), QStringLiteral("row alpha"));
    press(Qt::Key_Down);

    const QStringList round = {"row beta",     "Add Text",    "Add Image/File",      "Back to picker (Boards tab)",
                               "Saved",        "Open",        "Save",                "Appearance: System (click for Light)",
                               "Close board",  "Got it",      "Search items",        "row beta"};
    QStringList forward;
    forward << nameOf(QApplication::focusWidget());
    for (int i = 1; i < round.size(); ++i) {
        press(Qt::Key_Tab);
        forward << nameOf(QApplication::focusWidget());
    }
    EXPECT_EQ(forward, round);
    QStringList backward;
    backward << nameOf(QApplication::focusWidget());
    for (int i = 1; i < round.size(); ++i) {
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        backward << nameOf(QApplication::focusWidget());
    }
    QStringList reversed = round;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(backward, reversed);

    // Each button shows a ring where the keyboard is.
    for (int i = 0; i < round.size(); ++i) {
        auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        press(Qt::Key_Tab);
        if (!button)
            continue;
        button->setFocus(Qt::TabFocusReason);
        EXPECT_GT(ringPixels(*button), button->width() / 2) << nameOf(button).toStdString();
    }
}

TEST_F(BoardPanelKeyboard, SpaceAndReturnPressTheButtonWithTheKeyboard)
{
    session->addItems({"alpha", "beta", "gamma", "delta", "epsilon"});
    openWithKeyboard({});
    const QList<QAbstractButton*> buttons = {
        view->header()->findChild<QAbstractButton*>(),
        view->header()->appearanceButton(),
        list()->findChild<BoardAddButton*>(),
    };
    for (QAbstractButton* button : buttons) {
        ASSERT_TRUE(button);
        SCOPED_TRACE(nameOf(button).toStdString());
        for (const auto& [key, modifiers, presses] :
             {std::tuple{Qt::Key_Space, Qt::NoModifier, 1}, std::tuple{Qt::Key_Return, Qt::NoModifier, 1},
              std::tuple{Qt::Key_Enter, Qt::KeypadModifier, 1}, std::tuple{Qt::Key_Return, Qt::ControlModifier, 0}}) {
            // Pressed, the button would run its action; only the press counts here.
            QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
            QSignalSpy clicked(button, &QAbstractButton::clicked);
            QTest::keyClick(button, key, modifiers);
            EXPECT_EQ(clicked.size(), presses) << int(key);
        }
    }
}

} // namespace

namespace {

// An empty new board is no dead end: the switcher's keyboard lands on its
// "Add Text" with a ring, which Space presses.
TEST_F(BoardPanelKeyboard, TheKeyboardOfAnEmptyBoardLandsOnAddText)
{
    session->start();
    panel->setFocusOffers(&offers);
    panel->setAllowsKey(true);
    showPanel();
    panel->giveKeyboardBack();
    QApplication::setActiveWindow(nullptr);
    offerKeyboard();
    auto* addText = qobject_cast<BoardAddButton*>(QApplication::focusWidget());
    ASSERT_TRUE(addText) << nameOf(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(addText->kind(), BoardAddButton::Kind::addText);
    EXPECT_TRUE(addText->isVisible());
    EXPECT_GT(ringPixels(*addText), addText->width() / 2);
    addText->setFocus(Qt::OtherFocusReason);
    press(Qt::Key_Space);
    EXPECT_EQ(view->state().currentDialog(), BoardPanelState::Dialog::addText);
}

} // namespace

namespace {

// The row with the keyboard stands out from its neighbours at 3:1 or more
// (a non-text indicator), in either appearance, as the hover fill alone
// (about 1.03:1) does not.
TEST_F(BoardPanelKeyboard, TheRowWithTheKeyboardStandsOutInBothAppearances)
{
    openWithKeyboard({"one", "two", "three"});
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(appearance == Appearance::light ? "light" : "dark");
        Theme::apply(appearance);
        BoardItemRow* row = list()->rows().at(1);
        row->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(row->hasFocus());
        // A ring's worth: at least once round the row.
        EXPECT_GT(indicatorPixels(*row), 2 * (row->width() + row->height()));
    }
    Theme::apply(Appearance::system);
}

} // namespace
