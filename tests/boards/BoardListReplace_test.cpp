// A long board gives way to a short one in the open panel while the
// panel's list holds the keyboard (its search, or a row far down): the rows
// of the long board go, the short board's rows come, and the keyboard stays
// in the list. Each way a board's rows are replaced or cut is tried.
#include "PanelViewFixture.h"
#include "boards/panel/BoardItemRow.h"
#include "boards/panel/BoardOpenDialog.h"
#include "platform/fake/FakeWindowFocusOffers.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

using namespace quorvane;
using namespace quorvane::test;

namespace {

QList<BoardItem> textItems(const QString& prefix, int count)
{
    QList<BoardItem> items;
    for (int i = 0; i < count; ++i)
        items << textItem(QStringLiteral("%1 %2").arg(prefix).arg(i));
    return items;
}

// Where the keyboard is when the rows change.
enum class Keyboard { inSearch, onRowFarDown };

// How the long board's rows give way.
enum class Change { loadInPlace, openDialog, importArchive, removeMost, searchSome, searchNone };

struct Case {
    Change change;
    Keyboard keyboard;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    static const char* changes[] = {"LoadInPlace", "OpenDialog", "ImportArchive", "RemoveMost", "SearchSome", "SearchNone"};
    return std::string(changes[int(info.param.change)])
           + (info.param.keyboard == Keyboard::inSearch ? "FromTheSearch" : "FromARowFarDown");
}

class ListReplace : public PanelViewFixture, public ::testing::WithParamInterface<Case> {
protected:
    // Sixty items open in a panel that holds the keyboard where the window
    // switcher puts it (the search field), or then on a row far down.
    void openLongBoardWithKeyboard(Keyboard keyboard)
    {
        longBoard = addBoard("Sixty", textItems("long", 60));
        shortBoard = addBoard("Three", textItems("short", 3));
        session->loadFromBoard(longBoard);
        session->start();
        panel->setFocusOffers(&offers);
        panel->setAllowsKey(true);
        showPanel();
        offers.offer(quint64(panel->winId()));
        ASSERT_TRUE(panel->holdsKeyboard());
        QApplication::setActiveWindow(panel.get());
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == list()->searchField(); }, 60000));
        if (keyboard == Keyboard::inSearch)
            return;
        for (int step = 0; step < 40; ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        auto* row = qobject_cast<BoardItemRow*>(QApplication::focusWidget());
        ASSERT_TRUE(row);
        ASSERT_EQ(row->item().content, QStringLiteral("long 39"));
        ASSERT_GT(list()->verticalScrollBar()->value(), 0);
    }

    BoardItemListView* list() const { return view->itemList(); }

    BoardOpenRow* openDialogRow(const QString& title) const
    {
        for (BoardOpenRow* row : view->openDialog()->boardRows())
            if (row->title() == title)
                return row;
        return nullptr;
    }

    void change(Change how)
    {
        switch (how) {
        case Change::loadInPlace:
            // The Boards tab and an archive opened from the file manager.
            session->loadFromBoard(shortBoard);
            return;
        case Change::openDialog:
            view->attemptOpen();
            ASSERT_TRUE(view->openDialog()->isShown());
            ASSERT_TRUE(openDialogRow(QStringLiteral("Three")));
            openDialogRow(QStringLiteral("Three"))->click();
            return;
        case Change::importArchive:
            view->attemptOpen();
            ASSERT_TRUE(view->openDialog()->isShown());
            view->openDialog()->importRow()->click();
            ASSERT_TRUE(waitUntil([&] { return imports.size() == 1; }, 60000));
            imports.first()(shortBoard);
            return;
        case Change::removeMost: {
            QSet<QUuid> ids;
            for (const BoardItem& item : session->items().mid(3))
                ids.insert(item.id);
            session->remove(ids, true);
            return;
        }
        case Change::searchSome:
            list()->searchField()->setText(QStringLiteral("long 5"));
            return;
        case Change::searchNone:
            list()->searchField()->setText(QStringLiteral("nothing like it"));
            return;
        }
    }

    static QStringList expectedRows(Change how)
    {
        switch (how) {
        case Change::removeMost:
            return {"long 0", "long 1", "long 2"};
        case Change::searchSome:
            return {"long 5", "long 50", "long 51", "long 52", "long 53", "long 54",
                    "long 55", "long 56", "long 57", "long 58", "long 59"};
        case Change::searchNone:
            return {};
        default:
            return {"short 0", "short 1", "short 2"};
        }
    }

    std::string rowTexts() const
    {
        QStringList texts;
        for (BoardItemRow* row : list()->rows())
            texts << row->item().content;
        return texts.join(QStringLiteral(", ")).toStdString();
    }

    FakeWindowFocusOffers offers;
    Board longBoard;
    Board shortBoard;
};

TEST_P(ListReplace, TheShortListTakesThePlaceOfTheLongOne)
{
    openLongBoardWithKeyboard(GetParam().keyboard);
    change(GetParam().change);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();

    const QStringList expected = expectedRows(GetParam().change);
    EXPECT_EQ(rowTexts(), expected.join(QStringLiteral(", ")).toStdString());
    EXPECT_EQ(list()->findChildren<BoardItemRow*>().size(), expected.size()) << "rows of the long board are left";
    // Changed in place, the panel keeps the keyboard in its list: no key
    // goes astray. (A board chosen in a dialog gives the keyboard back as
    // the dialog closes.)
    const Change how = GetParam().change;
    if (how != Change::openDialog && how != Change::importArchive) {
        QWidget* focused = QApplication::focusWidget();
        EXPECT_TRUE(focused && list()->isAncestorOf(focused))
            << (focused ? focused->metaObject()->className() : "no focus");
        EXPECT_TRUE(panel->holdsKeyboard());
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, ListReplace,
    ::testing::Values(Case{Change::loadInPlace, Keyboard::inSearch}, Case{Change::loadInPlace, Keyboard::onRowFarDown},
                      Case{Change::openDialog, Keyboard::inSearch}, Case{Change::openDialog, Keyboard::onRowFarDown},
                      Case{Change::importArchive, Keyboard::inSearch},
                      Case{Change::importArchive, Keyboard::onRowFarDown},
                      Case{Change::removeMost, Keyboard::inSearch}, Case{Change::removeMost, Keyboard::onRowFarDown},
                      Case{Change::searchSome, Keyboard::onRowFarDown},
                      Case{Change::searchNone, Keyboard::onRowFarDown}),
    caseName);

} // namespace
