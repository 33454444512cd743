// The panel's list of a long board after each kind of change (one item
// added, many added, one edited, duplicated, removed, moved, several
// chosen and deleted together, a search typed and cleared) shows what a panel built afresh over the changed board
// shows, at its top and at its end: the same items at the same places,
// with the same keys and the same names for a screen reader. And however
// long the board, the rows there are stay those near the view.
#include "PanelViewFixture.h"
#include "WaitUntilStill.h"
#include "WidgetsMade.h"
#include "boards/BoardRowText.h"
#include "boards/panel/BoardItemRow.h"
#include "boards/panel/BoardKeyBadge.h"
#include "boards/ui/BoardItemSearch.h"

#include <QAccessible>
#include <QChildEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

using namespace quorvane;
using namespace quorvane::test;

namespace {

constexpr int boardSize = 20000;
// Rows near the view of a 600-pixel panel: the view and its reach above
// and below, at the shortest row's height, with room to spare.
constexpr int rowBound = 80;

// What one row shows, as a user and a screen reader meet it.
struct Shown {
    int index = 0;
    QUuid id;
    QString key;
    QString name;
    friend bool operator==(const Shown&, const Shown&) = default;
};

void PrintTo(const Shown& shown, std::ostream* out)
{
    *out << shown.index << " " << shown.key.toStdString() << " \"" << shown.name.toStdString() << "\"";
}

class BoardListFollowsChanges : public PanelViewFixture {
protected:
    void SetUp() override
    {
        PanelViewFixture::SetUp();
        // Texts long enough together that a search of them goes to a worker.
        QList<BoardItem> items;
        items.reserve(boardSize);
        for (int i = 0; i < boardSize; ++i)
            items << textItem(QStringLiteral("item %1 of the long board, with words").arg(i));
        session->loadFromBoard(addBoard("Long", items));
        session->start();
        showPanel();
        ASSERT_TRUE(waitUntil([&] { return !list()->rows().isEmpty(); }));
        panel->grab();
        ASSERT_TRUE(waitUntilStill(panel.get()));
    }
    void TearDown() override
    {
        freshPanel.reset();
        PanelViewFixture::TearDown();
    }

    BoardItemListView* list() const { return view->itemList(); }

    // The rows of `list` on screen, top to bottom.
    static QList<Shown> rowsInView(BoardItemListView* list)
    {
        QList<Shown> shown;
        const QRect view = list->viewport()->rect();
        for (BoardItemRow* row : list->rows()) {
            if (row->isHidden() || !QRect(row->mapTo(list->viewport(), QPoint()), row->size()).intersects(view))
                continue;
            const QList<BoardKeyBadge*> badges = row->findChildren<BoardKeyBadge*>();
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(row);
            shown.append({row->index(), row->item().id, badges.isEmpty() ? QString() : QString(badges.first()->key()),
                          accessible ? accessible->text(QAccessible::Name) : QString()});
        }
        return shown;
    }

    // Every row there is stands for the item at its index.
    void expectRowsMatchTheBoard() const
    {
        for (BoardItemRow* row : list()->rows()) {
            ASSERT_LT(row->index(), session->items().size());
            EXPECT_EQ(row->item(), session->items().at(row->index())) << row->index();
        }
    }

    // A second panel over the same session, built now, with the same search.
    BoardItemListView* buildFreshPanel()
    {
        freshPanel = std::make_unique<FocusableBoardPanel>();
        freshPanel->setKeyboardOwner(keyboard.get());
        freshPanel->resize(panel->size());
        BoardOverlayView::Services s;
        s.session = session.get();
        s.library = library.get();
        s.store = store.get();
        s.defaults = &defaults;
        s.thumbnails = &BoardAssetThumbnail::shared();
        s.importBoard = [](std::function<void(const Board&)>) {};
        auto* fresh = new BoardOverlayView(s, freshPanel.get());
        freshPanel->layout()->addWidget(fresh);
        freshPanel->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(freshPanel.get(), 60000));
        fresh->itemList()->searchField()->setText(list()->searchField()->text());
        EXPECT_TRUE(waitUntil([&] { return !fresh->itemList()->isSearching(); }));
        freshPanel->grab();
        EXPECT_TRUE(waitUntilStill(freshPanel.get()));
        return fresh->itemList();
    }

    // Scrolls to the top (or the end) and waits for the rows to settle.
    static void scrollTo(BoardItemListView* list, bool end)
    {
        QScrollBar* bar = list->verticalScrollBar();
        // Twice: the end moves as rows near it get their real heights.
        for (int i = 0; i < 3; ++i) {
            bar->setValue(end ? bar->maximum() : 0);
            ASSERT_TRUE(waitUntilStill(list->window()));
        }
    }

    void expectSameAsAFreshPanel()
    {
        BoardItemListView* fresh = buildFreshPanel();
        EXPECT_EQ(list()->shownItemCount(), fresh->shownItemCount());
        for (const bool end : {false, true}) {
            SCOPED_TRACE(end ? "at the end" : "at the top");
            ASSERT_NO_FATAL_FAILURE(scrollTo(list(), end));
            ASSERT_NO_FATAL_FAILURE(scrollTo(fresh, end));
            const QList<Shown> changed = rowsInView(list());
            ASSERT_FALSE(changed.isEmpty() && list()->shownItemCount() > 0);
            EXPECT_EQ(changed, rowsInView(fresh));
            EXPECT_LE(list()->rows().size(), rowBound);
            EXPECT_LE(fresh->rows().size(), rowBound);
        }
        scrollTo(list(), false);
        freshPanel.reset();
    }

    std::unique_ptr<FocusableBoardPanel> freshPanel;
};

TEST_F(BoardListFollowsChanges, EachChangeShowsWhatAFreshPanelShows)
{
    QLineEdit* search = list()->searchField();
    struct Case {
        const char* name;
        std::function<void()> change;
        // Rows a change may make: none but those of the items it made, or
        // (a search, a long add) those near the view.
        int rowsMade;
    };
    QStringList many;
    for (int i = 0; i < 3 * BoardSession::bulkAddStep + 5; ++i)
        many << QStringLiteral("added line %1").arg(i);
    // Items chosen in the panel, scattered over the board (in view and far
    // from it, the last among them), deleted together from the selection bar.
    const auto deleteSelected = [&](const QList<int>& at) {
        for (const int index : at)
            view->state().toggleSelection(session->items().at(index).id);
        view->state().requestBulkDelete();
        EXPECT_EQ(view->state().confirmBulkDelete(), at.size());
        EXPECT_FALSE(view->state().isMultiSelectMode());
    };
    const auto shownIndex = [&](int row) { return list()->rows().at(row)->index(); };
    const Case cases[] = {
        {"add one at the end", [&] { session->addItems({QStringLiteral("one more")}); }, 1},
        {"add many", [&] { session->addItems(many); }, rowBound},
        {"edit one in view", [&] { session->update(2, QStringLiteral("edited in place")); }, 1},
        {"duplicate one in view", [&] { session->duplicate(1); }, 1},
        {"delete one in view", [&] { session->remove(3); }, 1},
        {"delete the first", [&] { session->remove(0); }, 1},
        {"move one down in view", [&] { session->move(1, 6); }, 0},
        {"move the last to the top", [&] { session->move(int(session->items().size()) - 1, 0); }, 1},
        {"delete selected, scattered",
         [&] { deleteSelected({1, 4, 5, 9, 700, 12345, int(session->items().size()) - 1}); }, 4},
        {"type a search", [&] { search->setText(QStringLiteral("item 1")); }, rowBound},
        {"narrow the search", [&] { search->setText(QStringLiteral("item 19")); }, rowBound},
        {"edit while searching", [&] { session->update(list()->rows().first()->index(), QStringLiteral("item 19 edited")); }, 1},
        {"delete while searching", [&] { session->remove(list()->rows().first()->index()); }, 1},
        {"delete selected, scattered, while searching",
         [&] { deleteSelected({shownIndex(0), shownIndex(2), shownIndex(3), 5, 17000, int(session->items().size()) - 2}); }, 3},
        {"delete selected before a search answers",
         [&] {
             search->setText(QStringLiteral("item 2"));
             ASSERT_TRUE(list()->isSearching());
             deleteSelected({0, 2, 3000, 15000, int(session->items().size()) - 1});
         },
         rowBound},
        {"clear the search", [&] { search->clear(); }, rowBound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetsMade made(list()->rows().first()->parentWidget());
        c.change();
        ASSERT_TRUE(waitUntil([&] { return !session->isAddingItems() && !list()->isSearching(); }));
        ASSERT_TRUE(waitUntilStill(panel.get()));
        EXPECT_LE(made.count, c.rowsMade) << "rows made for the change";
        ASSERT_NO_FATAL_FAILURE(expectRowsMatchTheBoard());
        ASSERT_NO_FATAL_FAILURE(expectSameAsAFreshPanel());
    }
}

// A search of a long board is answered by a worker: until it answers, the
// rows stay as they were; a question overtaken by the next key is never
// shown, only the last one's answer.
TEST_F(BoardListFollowsChanges, ASearchOfALongBoardKeepsItsRowsUntilTheLastAnswer)
{
    QLineEdit* search = list()->searchField();
    const QList<Shown> before = rowsInView(list());
    search->setText(QStringLiteral("item 5"));
    ASSERT_TRUE(list()->isSearching()) << "a board of this many characters is searched off the GUI thread";
    EXPECT_EQ(rowsInView(list()), before) << "the rows stay until the answer";
    EXPECT_FALSE(list()->noMatchLabel()->isVisible());
    search->setText(QStringLiteral("item 5 of"));
    search->setText(QStringLiteral("item 77 of"));
    ASSERT_TRUE(waitUntil([&] { return !list()->isSearching(); }));
    ASSERT_TRUE(waitUntilStill(panel.get()));
    // "item 77 of": item 77 alone (not 770-779 nor 7700-7799).
    ASSERT_EQ(list()->shownItemCount(), 1);
    const QList<Shown> shown = rowsInView(list());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().index, 77);
    EXPECT_TRUE(shown.first().key.isEmpty()) << "an item past the keys' reach has no key";

    search->setText(QStringLiteral("nothing like it"));
    ASSERT_TRUE(waitUntil([&] { return !list()->isSearching(); }));
    EXPECT_EQ(list()->shownItemCount(), 0);
    EXPECT_TRUE(list()->noMatchLabel()->isVisibleTo(list()));
}

// A board whose rows together stand taller than a widget may well be (some
// 180,000 one-line rows and more) is scrolled through at a scale: its
// last item is reached at the scroll bar's end, and the rows in view stand
// one under the other in board order, whatever the scroll position.
class TallBoardList : public PanelViewFixture {};

TEST_F(TallBoardList, ItsLastItemIsReachedAndRowsStandInOrderAnywhere)
{
    constexpr int count = 300000;
    QList<BoardItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i)
        items << textItem(QStringLiteral("line %1").arg(i));
    session->setItems(items);
    session->start();
    showPanel();
    BoardItemListView* list = view->itemList();
    ASSERT_TRUE(waitUntil([&] { return !list->rows().isEmpty(); }));
    panel->grab();
    ASSERT_TRUE(waitUntilStill(panel.get()));
    QScrollBar* bar = list->verticalScrollBar();
    for (const double at : {0.5, 0.999, 1.0}) {
        SCOPED_TRACE(at);
        for (int i = 0; i < 3; ++i) {
            bar->setValue(int(bar->maximum() * at));
            ASSERT_TRUE(waitUntilStill(panel.get()));
        }
        const QList<BoardItemRow*> rows = list->rows();
        ASSERT_FALSE(rows.isEmpty());
        for (qsizetype k = 1; k < rows.size(); ++k) {
            EXPECT_EQ(rows.at(k)->index(), rows.at(k - 1)->index() + 1);
            EXPECT_GT(rows.at(k)->y(), rows.at(k - 1)->geometry().bottom()) << "one under the other";
        }
        if (at == 1.0) {
            EXPECT_EQ(rows.last()->index(), count - 1);
            const QRect inView(rows.last()->mapTo(list->viewport(), QPoint()), rows.last()->size());
            EXPECT_TRUE(list->viewport()->rect().contains(inView)) << "the last item whole on screen";
        } else {
            EXPECT_NEAR(double(rows.first()->index()) / count, at, 0.01);
        }
        EXPECT_LE(rows.size(), rowBound);
    }
}

} // namespace
