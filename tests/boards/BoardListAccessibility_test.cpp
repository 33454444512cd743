// The board panel's list as a screen reader meets it: a list of the rows
// in the order they show, whatever order they were made in; the row with
// the keyboard is its focused and selected item; rows of a multi-selection
// are checked. While a dialog covers the panel, nothing beneath it shows
// or can be pressed. (The focus events it sends: AccessibilityWalk_x11test.)
#include "PanelViewFixture.h"
#include "boards/panel/AddTextDialog.h"
#include "boards/panel/BoardEditItemDialog.h"
#include "boards/panel/BoardOpenDialog.h"
#include "boards/panel/BoardInlineEditor.h"
#include "boards/panel/BoardItemRow.h"
#include "boards/panel/BoardPanelControls.h"
#include "boards/ui/BoardPanelHeader.h"
#include "boards/ui/BoardRowsBox.h"
#include "ui/DialogButton.h"
#include "platform/fake/FakeWindowFocusOffers.h"
#include "ui/ScrolledAwayAccessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QScrollBar>
#include <QTest>

using namespace quorvane;
using namespace quorvane::test;

namespace {

struct Recorded {
    QAccessible::Event type;
    QObject* object;
};
QList<Recorded> s_recorded;

void record(QAccessibleEvent* event) { s_recorded.append({event->type(), event->object()}); }

class ListAccessibility : public PanelViewFixture {
protected:
    void SetUp() override
    {
        PanelViewFixture::SetUp();
        installScrolledAwayStates();
    }

    void openWithKeyboard(int count)
    {
        QList<BoardItem> items;
        for (int i = 0; i < count; ++i)
            items << textItem(QStringLiteral("item %1").arg(i));
        session->loadFromBoard(addBoard("Board", items));
        session->start();
        panel->setFocusOffers(&offers);
        panel->setAllowsKey(true);
        showPanel();
        offers.offer(quint64(panel->winId()));
        QApplication::setActiveWindow(panel.get());
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() != nullptr; }, 60000));
    }

    BoardItemListView* list() const { return view->itemList(); }
    QAccessibleInterface* rowsList() const
    {
        return QAccessible::queryAccessibleInterface(list()->findChild<BoardRowsBox*>());
    }
    // The list's items as a reader walks them, by their rows' texts.
    QStringList readItems() const
    {
        QStringList out;
        QAccessibleInterface* rows = rowsList();
        for (int i = 0; rows && i < rows->childCount(); ++i)
            out << static_cast<BoardItemRow*>(rows->child(i)->object())->item().content;
        return out;
    }
    // The rows there are, top to bottom on the screen.
    QStringList shownItems() const
    {
        QList<BoardItemRow*> rows = list()->rows();
        std::sort(rows.begin(), rows.end(), [](BoardItemRow* a, BoardItemRow* b) { return a->y() < b->y(); });
        QStringList out;
        for (BoardItemRow* row : rows)
            out << row->item().content;
        return out;
    }
    // The rows as Qt lists its widgets, the order a reader followed.
    QStringList widgetOrder() const
    {
        QStringList out;
        for (QObject* child : list()->findChild<BoardRowsBox*>()->children())
            if (auto* row = qobject_cast<BoardItemRow*>(child); row && !row->isHidden())
                out << row->item().content;
        return out;
    }
    void scrollTo(int value)
    {
        list()->verticalScrollBar()->setValue(value);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    FakeWindowFocusOffers offers;
};

TEST_F(ListAccessibility, TheItemsAreReadInTheOrderTheyShowAfterScrollingAndAnEdit)
{
    openWithKeyboard(200);
    QAccessibleInterface* rows = rowsList();
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->role(), QAccessible::List);
    EXPECT_EQ(rows->text(QAccessible::Name), QStringLiteral("Board items"));

    // Away and back: the rows at the top are made again, after the others.
    scrollTo(1200);
    scrollTo(0);
    ASSERT_NE(widgetOrder(), shownItems()) << "the rows were made in the order they show; nothing to see here";
    EXPECT_EQ(readItems(), shownItems());

    // An item edited in place, far down: the rows are made again.
    scrollTo(list()->verticalScrollBar()->maximum() / 3);
    BoardItemRow* row = list()->rows().at(list()->rows().size() / 2);
    row->startInlineEdit();
    ASSERT_TRUE(row->inlineEditor());
    QTest::keyClicks(row->inlineEditor(), "!");
    QTest::keyClick(row->inlineEditor(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(readItems(), shownItems());
    for (int i = 0; i < rows->childCount(); ++i)
        EXPECT_EQ(rows->indexOfChild(rows->child(i)), i);
}

TEST_F(ListAccessibility, TheRowWithTheKeyboardIsTheFocusedAndSelectedItem)
{
    openWithKeyboard(5);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    BoardItemRow* first = list()->rows().at(0);
    ASSERT_TRUE(first->hasFocus());
    // A row of the multi-selection: checked, not selected.
    view->state().toggleSelection(list()->rows().at(3)->item().id);

    const auto stateOf = [](BoardItemRow* row) { return QAccessible::queryAccessibleInterface(row)->state(); };
    QAccessibleInterface* rows = rowsList();
    for (int step = 1; step <= 2; ++step) {
        SCOPED_TRACE(step);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        BoardItemRow* now = list()->rows().at(step);
        ASSERT_TRUE(now->hasFocus());
        ASSERT_TRUE(rows->focusChild());
        EXPECT_EQ(rows->focusChild()->object(), now);
        EXPECT_TRUE(stateOf(now).focused);
        EXPECT_TRUE(stateOf(now).selected);
        EXPECT_FALSE(stateOf(list()->rows().at(step - 1)).selected);
    }
    EXPECT_TRUE(stateOf(list()->rows().at(3)).checked);
    EXPECT_FALSE(stateOf(list()->rows().at(3)).selected);
    EXPECT_FALSE(stateOf(list()->rows().at(4)).checked);
}

// With the edit dialog over the panel, the buttons and rows beneath it are
// off the screen for a reader and refuse a press: a second editor never
// stacks on the first.
TEST_F(ListAccessibility, NothingBeneathAnOpenCardShowsOrCanBePressed)
{
    openWithKeyboard(3);
    QList<QWidget*> beneath = {view->header()->appearanceButton(), view->header()->titleButton(), list()->rows().at(1)};
    for (QAbstractButton* button : list()->findChildren<QAbstractButton*>())
        if (button->isVisible())
            beneath << button;
    const auto actions = [](QWidget* widget) {
        QAccessibleInterface* at = QAccessible::queryAccessibleInterface(widget);
        QAccessibleActionInterface* act = at ? at->actionInterface() : nullptr;
        return act ? act->actionNames() : QStringList();
    };
    for (QWidget* widget : beneath) {
        SCOPED_TRACE(widget->accessibleName().toStdString());
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(widget)->state().offscreen);
        EXPECT_FALSE(actions(widget).isEmpty());
    }

    view->editItemDialog()->present(session->items().at(0).id);
    ASSERT_TRUE(view->editItemDialog()->isVisible());
    for (QWidget* widget : beneath) {
        SCOPED_TRACE(widget->accessibleName().toStdString());
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(widget)->state().offscreen);
        EXPECT_TRUE(actions(widget).isEmpty());
    }
    // Pressed all the same, the row's edit opens nothing more.
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(list()->rows().at(1));
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(session->lastPastedIndex(), std::nullopt);
    // The dialog's own controls are in reach.
    QAbstractButton* cancel = nullptr;
    for (QAbstractButton* button : view->editItemDialog()->findChildren<QAbstractButton*>())
        if (button->text() == QStringLiteral("Cancel"))
            cancel = button;
    ASSERT_TRUE(cancel);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(cancel)->state().offscreen);
    EXPECT_FALSE(actions(cancel).isEmpty());

    view->editItemDialog()->dismiss();
    QTRY_VERIFY_WITH_TIMEOUT(!view->editItemDialog()->isVisible(), 30000);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(list()->rows().at(1))->state().offscreen);
}

// A card that goes takes the keyboard off its controls, back to the control
// that had it when the card came, before the panel gives the keyboard
// away: Qt tells a screen reader a control whose focus is cleared has it
// again, and a reader heard the Open card's hidden "Import Board…" so.
// Each card, closed by the keys or its buttons, from one of its controls.
TEST_F(ListAccessibility, ACardThatGoesHandsTheKeyboardBackBeforeItIsCleared)
{
    openWithKeyboard(3);
    addBoard("Saved", {textItem("kept")});
    const auto button = [this](const QString& text) -> QWidget* {
        for (QAbstractButton* each : view->findChildren<QAbstractButton*>())
            if (each->text() == text && each->isVisible())
                return each;
        return nullptr;
    };
    struct Card {
        const char* what;
        std::function<QWidget*()> asking; // the panel's control with the keyboard as the card comes
        std::function<QWidget*()> open;   // the card's control that then holds it
        std::function<void()> close;
        std::function<QWidget*()> card;
    };
    const QList<Card> cards = {
        {"Open, Escape from Import Board", [&] { return list()->rows().at(0); },
         [&]() -> QWidget* {
             view->saveFlow().attemptOpenDialog();
             return view->openDialog()->importRow();
         },
         [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); },
         [&]() -> QWidget* { return view->openDialog(); }},
        {"Open, its Cancel", [&] { return list()->rows().at(1); },
         [&]() -> QWidget* {
             view->saveFlow().attemptOpenDialog();
             return view->openDialog()->cancelButton();
         },
         [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); },
         [&]() -> QWidget* { return view->openDialog(); }},
        {"Add Text, its Add item", [&] { return button(QStringLiteral("Add Text")); },
         [&]() -> QWidget* {
             view->presentAddText();
             view->addTextDialog()->setText(QStringLiteral("one more"));
             return view->addTextDialog()->addButton();
         },
         [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); },
         [&]() -> QWidget* { return view->addTextDialog(); }},
    };
    for (const Card& card : cards) {
        SCOPED_TRACE(card.what);
        QWidget* asking = card.asking();
        ASSERT_TRUE(asking);
        asking->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitUntil([&] { return asking->hasFocus(); }, 60000));
        QWidget* control = card.open();
        QCoreApplication::processEvents();
        ASSERT_TRUE(waitUntil([&] { return card.card()->isVisible(); }, 60000));
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitUntil([&] { return control->hasFocus(); }, 60000));

        QList<std::pair<QPointer<QWidget>, QPointer<QWidget>>> moves;
        const QMetaObject::Connection watch = QObject::connect(
            qApp, &QApplication::focusChanged, [&](QWidget* old, QWidget* now) { moves.append(std::pair(QPointer<QWidget>(old), QPointer<QWidget>(now))); });
        card.close();
        ASSERT_TRUE(waitUntil([&] { return !card.card()->isVisible(); }, 60000));
        QCoreApplication::processEvents();
        QObject::disconnect(watch);
        ASSERT_FALSE(moves.isEmpty()) << "the keyboard never moved";
        EXPECT_EQ(moves.first().first, control);
        EXPECT_EQ(moves.first().second, asking) << "back to the control that had it when the card came, not to "
                                                << (moves.first().second ? moves.first().second->metaObject()->className() : "none");
        for (const auto& [old, now] : moves)
            EXPECT_FALSE(!now && old && (old == card.card() || card.card()->isAncestorOf(old)))
                << "cleared off " << old->metaObject()->className();
    }
}

} // namespace
