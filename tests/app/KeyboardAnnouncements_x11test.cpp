// What a screen reader hears as the keys move through the picker and the
// board panel, where an accessibility bridge runs (on a bus of the test's
// own): the focus events the bridge gets, each with the name of the object
// it is about as it is sent. Every move of the keyboard is told once, of the
// control the keyboard lands on, by that control's own name; the queue's
// start and a reordered item are told as they happen; and the panel brought
// back by the window switcher puts the keyboard in the card it shows.
#include "AccessibleEvents.h"
#include "AtspiTree.h"
#include "../boards/PanelViewFixture.h"
#include "../picker/PickerViewFixture.h"

#include "app/PasteQueue.h"
#include "app/QueueBadgeView.h"
#include "app/QueueBadgeWindow.h"
#include "boards/BoardSaveFlow.h"
#include "boards/panel/BoardItemRow.h"
#include "boards/panel/BoardSaveLayer.h"
#include "boards/ui/BoardItemListView.h"
#include "boards/ui/BoardOverlayView.h"
#include "picker/PickerHeader.h"
#include "picker/PickerSelectionBar.h"
#include "platform/fake/FakeWindowFocusOffers.h"
#include "ui/Toast.h"
#include "ui/WindowAccessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

using BusEnvironment = AccessibilityBusEnvironment;

[[maybe_unused]] const auto* const kBus =
    ::testing::AddGlobalTestEnvironment(new AccessibilityBusEnvironment([] { installWindowRoles(); }));

// The bridge comes up once asked about a first object, and goes active once
// it has joined the bus; before that Qt sends no event at all.
bool bridgeActive()
{
    QWidget first;
    QAccessible::queryAccessibleInterface(&first);
    return waitUntil([] { return QAccessible::isActive(); }, 60000);
}

#define SKIP_WITHOUT_BRIDGE()                                                        \
    do {                                                                             \
        if (!BusEnvironment::bus())                                                  \
            GTEST_SKIP() << BusEnvironment::problem().toStdString();                 \
        ASSERT_TRUE(bridgeActive()) << "the bridge never went active";               \
    } while (false)

// Qt on X11 counts a window of ours as holding the keyboard as soon as it
// sees the window's own request for it go by, before the server answers.
// When a window of ours that held the keyboard goes (the previous case's
// picker), Qt waits this long for the server's next FocusIn, and then takes
// the keyboard from whichever window it counts as holding it: on a busy
// machine, from one that only asked, a moment after it seemed to get it.
constexpr int kQtFocusOutGraceMs = 100;

// Waits until `window` holds the keyboard for good: Qt counts it as holding
// the keyboard still once any such wait of Qt's has run out. When it lost
// it, the server's answer is still to come; a request a loaded window
// manager dropped is asked again.
[[nodiscard]] bool keyboardSettlesIn(QWindow* window)
{
    const auto holds = [window] { return QGuiApplication::focusWindow() == window; };
    constexpr int askedAgainAfterMs = 10000;
    for (int waited = 0; waited < patienceMs; waited += askedAgainAfterMs) {
        if (!waitUntil(holds, askedAgainAfterMs)) {
            window->requestActivate();
            continue;
        }
        waitPastTimers(2 * kQtFocusOutGraceMs);
        if (holds())
            return true;
    }
    return false;
}

// The name a screen reader reads for the control with the keyboard: the
// widget's, or that of the child it holds as focused (a list's row).
QString keyboardName()
{
    QWidget* focus = QApplication::focusWidget();
    QAccessibleInterface* iface = focus ? QAccessible::queryAccessibleInterface(focus) : nullptr;
    for (QAccessibleInterface* child = iface ? iface->focusChild() : nullptr; child && child != iface;
         child = iface->focusChild())
        iface = child;
    return iface ? iface->text(QAccessible::Name) : QString();
}

// The focus events of the log, by the names they were sent with.
QStringList heardFocus(const AccessibleEventLog& log)
{
    QStringList names;
    for (const AccessibleEventRecord& e : log.events())
        if (e.type == QAccessible::Focus)
            names << e.name;
    return names;
}

// Every event of the log, to show when a step fails.
std::string told(const AccessibleEventLog& log)
{
    QStringList out;
    for (const AccessibleEventRecord& e : log.events())
        out << QStringLiteral("%1 '%2'").arg(int(e.type)).arg(e.name);
    return out.join(QStringLiteral("; ")).toStdString();
}

// One move of the keyboard: `keys` moves it onto the control named
// `expected`, and a screen reader hears that once; coming into a list, it
// hears the list by `list`, then the row.
struct Move {
    const char* what;
    std::function<void()> keys;
    QString expected;
    QString list = {};
};

void expectEachMoveHeardOnce(const QList<Move>& moves)
{
    for (const Move& move : moves) {
        SCOPED_TRACE(move.what);
        AccessibleEventLog log;
        ASSERT_NO_FATAL_FAILURE(move.keys());
        QCoreApplication::processEvents();
        ASSERT_EQ(keyboardName(), move.expected) << "the keyboard is not where the step expects it: " << told(log);
        const QStringList heard =
            move.list.isEmpty() ? QStringList{move.expected} : QStringList{move.list, move.expected};
        EXPECT_EQ(heardFocus(log), heard) << told(log);
    }
}

// --- The picker ----------------------------------------------------------------

class PickerAnnouncements : public ::testing::Test, protected PickerWithBoardsFixture {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_BRIDGE();
        store->setItems(texts(3, QStringLiteral("copied text")));
        store->addSnippet(QStringLiteral("Greeting"), QStringLiteral("Kind regards"), std::nullopt);
        BoardItem item;
        item.content = item.label = QStringLiteral("release notes");
        addBoard(QStringLiteral("Launch"), {item});
    }
    void press(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(window(), k, mods); }
    std::function<void()> key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        return [this, k, mods] { press(k, mods); };
    }
    // Open, with the keyboard on the picker and its first row lit.
    void openOnTheFirstRow()
    {
        open();
        ASSERT_TRUE(keyboardSettlesIn(window())) << "the picker never got the keyboard";
        press(Qt::Key_Down);
        QCoreApplication::processEvents();
    }
};

TEST_F(PickerAnnouncements, EachMoveOfTheKeysIsHeardOnceByTheControlItLandsOn)
{
    ASSERT_NO_FATAL_FAILURE(openOnTheFirstRow());
    ASSERT_NO_FATAL_FAILURE(expectEachMoveHeardOnce({
        {"down the rows", key(Qt::Key_Down), QStringLiteral("copied text 1")},
        {"to the snippets", key(Qt::Key_Tab), QStringLiteral("Greeting"), QStringLiteral("Snippets")},
        {"to the boards", key(Qt::Key_Tab), QStringLiteral("Launch"), QStringLiteral("Boards")},
        {"back to the clipboard", key(Qt::Key_Tab), QStringLiteral("copied text 0"), QStringLiteral("Clipboard")},
    }));

    // Two rows chosen: the selection bar, whose buttons the keys walk.
    press(Qt::Key_Space, Qt::ControlModifier);
    press(Qt::Key_Down);
    press(Qt::Key_Space, Qt::ControlModifier);
    QCoreApplication::processEvents();
    // Walked to the bar by F6, whatever lies between.
    AccessibleEventLog walk;
    PickerSelectionBar* selection = view().findChild<PickerSelectionBar*>();
    ASSERT_TRUE(selection);
    for (int i = 0; i < 8 && !selection->isAncestorOf(QApplication::focusWidget()); ++i)
        press(Qt::Key_F6);
    ASSERT_TRUE(selection->isAncestorOf(QApplication::focusWidget())) << told(walk);
    QStringList names;
    for (QAbstractButton* button : selection->keyboardButtons())
        names << button->accessibleName();
    ASSERT_TRUE(names.contains(QStringLiteral("Merge"))) << names.join(QLatin1Char(',')).toStdString();
    QList<Move> along;
    for (int i = 1; i < names.size(); ++i)
        along.append({"along the bar", key(Qt::Key_Right), names.at(i)});
    expectEachMoveHeardOnce(along);
}

// Clipboard and Snippets are one list under two names: moving between them
// the keyboard stays on it, and a screen reader still hears the tab it is
// on, also where no row is there to light.
TEST_F(PickerAnnouncements, TheTabTheListNowStandsForIsHeardWithOrWithoutARow)
{
    store->setPinnedItems({});
    ASSERT_NO_FATAL_FAILURE(openOnTheFirstRow());
    ASSERT_NO_FATAL_FAILURE(expectEachMoveHeardOnce({
        {"to the empty snippets", key(Qt::Key_Tab), QStringLiteral("Snippets")},
        {"on to the boards", key(Qt::Key_Tab), QStringLiteral("Launch"), QStringLiteral("Boards")},
    }));
}

// A button of the selection bar that ends the selection takes the bar away
// under the keyboard: a screen reader hears where the keyboard lands, once,
// and never a button on its way out, nor the window between the two.
class BarButtonAnnouncements : public PickerAnnouncements, public ::testing::WithParamInterface<const char*> {};

TEST_P(BarButtonAnnouncements, ABarButtonThatEndsTheSelectionIsFollowedByOneMoveToWhereTheKeyboardLands)
{
    const QString pressed = QString::fromUtf8(GetParam());
    open();
    ASSERT_TRUE(keyboardSettlesIn(window())) << "the picker never got the keyboard";
    PickerSelectionBar* selection = view().findChild<PickerSelectionBar*>();
    ASSERT_TRUE(selection);
    press(Qt::Key_Down);
    press(Qt::Key_Space, Qt::ControlModifier);
    press(Qt::Key_Down);
    press(Qt::Key_Space, Qt::ControlModifier);
    QCoreApplication::processEvents();
    for (int i = 0; i < 8 && !selection->isAncestorOf(QApplication::focusWidget()); ++i)
        press(Qt::Key_F6);
    ASSERT_TRUE(selection->isAncestorOf(QApplication::focusWidget()));
    for (int i = 0; i < 8 && QApplication::focusWidget()->accessibleName() != pressed; ++i)
        press(Qt::Key_Right);
    ASSERT_EQ(QApplication::focusWidget()->accessibleName(), pressed);

    AccessibleEventLog log;
    press(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !selection->isVisible(); }, 10000)) << "the bar stayed";
    QCoreApplication::processEvents();
    const QStringList heard = heardFocus(log);
    ASSERT_FALSE(heard.isEmpty()) << "no move heard; " << told(log);
    // Coming into the list, the list's name, then the row's.
    const QStringList expected = heard.size() == 2 ? QStringList{QStringLiteral("Clipboard"), keyboardName()}
                                                   : QStringList{keyboardName()};
    EXPECT_EQ(heard, expected) << told(log);
}

INSTANTIATE_TEST_SUITE_P(EveryButtonThatEndsIt, BarButtonAnnouncements,
                         ::testing::Values("Deselect All", "Merge", "Delete selected items"));

// --- The paste queue's badge -----------------------------------------------------

TEST(QueueAnnouncement, StartingAQueueIsToldFromItsBadgeInTheWordsItShows)
{
    SKIP_WITHOUT_BRIDGE();
    PickerStoreFixture fixture;
    PasteQueue queue(*fixture.store);
    QueueBadgeWindow& badge = QueueBadgeWindow::shared();
    badge.setQueue(&queue);
    badge.setTimings({0, 0, 0, 0});
    queue.start(fixture.texts(3, QStringLiteral("queued")));
    AccessibleEventLog log;
    badge.show();
    EXPECT_EQ(log.shownAlerts(), QStringList{QStringLiteral("Queue 1/3")});
    badge.dismiss();
    badge.setQueue(nullptr);
}

// --- The board panel --------------------------------------------------------------

class PanelAnnouncements : public PanelViewFixture {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_BRIDGE();
        PanelViewFixture::SetUp();
    }
    void openWithKeyboard(const QStringList& items)
    {
        session->addItems(items);
        panel->setFocusOffers(&offers);
        keyboard->setFocusOffers(&offers);
        panel->setAllowsKey(true);
        ASSERT_NO_FATAL_FAILURE(showPanel());
        offerKeyboard();
    }
    // As the window switcher hands the panel the keyboard: the server gives
    // it the keyboard, then Qt's focus follows. (A case that only told Qt
    // the keyboard had gone leaves the server nothing to tell it back.)
    void offerKeyboard()
    {
        offers.offer(quint64(panel->winId()));
        ASSERT_TRUE(panel->holdsKeyboard());
        ASSERT_TRUE(keyboardSettlesIn(panel->windowHandle())) << "the panel never got the keyboard";
        QApplication::setActiveWindow(panel.get());
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() != nullptr; }, 60000));
    }
    // A key for the control with the keyboard. With none, QTest would end
    // the whole program; the case fails instead.
    static void press(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << "no control of ours has the keyboard";
        QTest::keyClick(focus, k, mods);
    }
    BoardItemListView* list() const { return view->itemList(); }
    // The panel's notices go out as the program sends them.
    void adjustServices(BoardOverlayView::Services& s) override
    {
        s.showToast = [](const QString& text) { Toast::showAtOnce(text); };
    }

    FakeWindowFocusOffers offers;
};

TEST_F(PanelAnnouncements, EachMoveOfTheKeysIsHeardOnceByTheControlItLandsOn)
{
    ASSERT_NO_FATAL_FAILURE(openWithKeyboard({"alpha", "beta", "gamma", "delta", "epsilon"}));
    ASSERT_EQ(QApplication::focusWidget(), view->itemList()->searchField());
    QList<Move> moves{
        {"down from the search", [] { press(Qt::Key_Down); }, QStringLiteral("alpha")},
        {"down the rows", [] { press(Qt::Key_Down); }, QStringLiteral("beta")},
        {"back up", [] { press(Qt::Key_Up); }, QStringLiteral("alpha")},
        {"up to the search", [] { press(Qt::Key_Up); }, view->itemList()->searchField()->accessibleName()},
    };
    // Tab round every stop of the panel and back, each by its own name.
    QStringList stops;
    QWidget* start = QApplication::focusWidget();
    for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && w->window() == panel.get())
            stops << w->objectName();
    for (int i = 0; i < 10; ++i)
        moves.append({"Tab", [] { press(Qt::Key_Tab); }, QString()});
    ASSERT_NO_FATAL_FAILURE(expectEachMoveHeardOnce(moves.mid(0, 4)));
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        AccessibleEventLog log;
        ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Tab));
        QCoreApplication::processEvents();
        EXPECT_EQ(heardFocus(log), QStringList{keyboardName()}) << told(log);
    }
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        AccessibleEventLog log;
        ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Tab, Qt::ShiftModifier));
        QCoreApplication::processEvents();
        EXPECT_EQ(heardFocus(log), QStringList{keyboardName()}) << told(log);
    }
}

// Left by the window switcher while a question waits over the panel, and
// come back by it: the keyboard is in the card again, where the card first
// put it, and a screen reader hears the question, not a row beneath.
TEST_F(PanelAnnouncements, BackByTheWindowSwitcherTheKeyboardIsInTheCardItLeft)
{
    ASSERT_NO_FATAL_FAILURE(openWithKeyboard({"alpha", "beta"})); // a new board: closing it asks first
    list()->rows().at(1)->setFocus(Qt::TabFocusReason);
    view->attemptClose();
    ASSERT_EQ(view->saveFlow().step(), BoardSaveFlow::Step::closeConfirm);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == view->saveLayer(); }, 60000));
    const QString question = view->saveLayer()->accessibleName();

    // The user went to another program, and came back to the panel.
    panel->giveKeyboardBack();
    QApplication::setActiveWindow(nullptr);
    AccessibleEventLog log;
    ASSERT_NO_FATAL_FAILURE(offerKeyboard());
    EXPECT_EQ(QApplication::focusWidget(), view->saveLayer());
    EXPECT_EQ(heardFocus(log), QStringList{question}) << told(log);

    // Answered, the keyboard stays with the panel the user came to.
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Escape));
    ASSERT_TRUE(waitUntil([&] { return !view->saveLayer()->isVisible(); }, 60000));
    EXPECT_TRUE(panel->holdsKeyboard());
    EXPECT_EQ(closes, 0);
}

// Alt+Down moves the item, and the notice of its new key is told with the
// move, before the key press is over, not once the panel is drawn again.
TEST_F(PanelAnnouncements, AMovedItemIsToldWithTheMove)
{
    ASSERT_NO_FATAL_FAILURE(openWithKeyboard({"one", "two", "three"})); // too few for a search: on the first row
    ASSERT_EQ(keyboardName(), QStringLiteral("one"));
    AccessibleEventLog log;
    ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Down, Qt::AltModifier));
    EXPECT_EQ(keyboardName(), QStringLiteral("one"));
    EXPECT_TRUE(heardFocus(log).isEmpty() || heardFocus(log) == QStringList{QStringLiteral("one")}) << told(log);
    EXPECT_EQ(log.shownAlerts(), QStringList{QStringLiteral("\u201Cone\u201D now pastes with Super+Alt+2")})
        << told(log);
    Toast::shared().setTimings({0, 0, 0});
    Toast::show(QString());
    waitUntil([] { return Toast::shared().window() == nullptr; });
}

} // namespace
