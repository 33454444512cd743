#include "picker/actions/ItemActions.h"
#include "picker/actions/ItemContextMenu.h"
#include "picker/actions/ItemMenuModel.h"
#include "store/ClipboardItem.h"

#include <QAction>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvane;

namespace {

QStringList titles(const QList<ItemMenuEntry>& entries)
{
    QStringList out;
    for (const ItemMenuEntry& e : entries)
        out << (e.kind == ItemMenuEntry::Kind::separator ? QStringLiteral("-") : e.title);
    return out;
}

// The menu as a screen reader walks it: each entry's text, whether it can
// be chosen, and its submenu's entries indented under it.
QStringList tree(const QMenu& menu, const QString& indent = {})
{
    QStringList out;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            out << indent + QStringLiteral("-");
            continue;
        }
        out << indent + action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"))
                   + (action->icon().isNull() ? QString() : QStringLiteral(" [icon]"));
        if (action->menu())
            out << tree(*action->menu(), indent + QStringLiteral("  "));
    }
    return out;
}

} // namespace

// One menu serves every item: opened for one kind of item after another,
// it shows exactly what a menu made afresh for that item would, and keeps
// its native window when closed as a user closes it.
TEST(ItemContextMenu, TheMenuOpenedAgainShowsEachItemsOwnEntries)
{
    ItemActions::Services actionServices;
    actionServices.contentEditor = true;
    ItemActions actions(actionServices);
    ItemContextMenu::Services services;
    services.actions = &actions;
    ItemContextMenu menus(services);

    QImage picture(8, 6, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ClipboardItem labelled = ClipboardItem::makeText(QStringLiteral("two\nlines"));
    labelled.setCustomLabel(QStringLiteral("note"));
    const struct {
        const char* what;
        ClipboardItem item;
        ItemContextMenu::Subject subject = ItemContextMenu::Subject::historyItem;
    } cases[] = {
        {"a short text", ClipboardItem::makeText(QStringLiteral("hello world"))},
        {"a link", ClipboardItem::makeText(QStringLiteral("https://example.com/a?b=1&c=2"))},
        {"a text with mail, phone and links",
         ClipboardItem::makeText(QStringLiteral("mail ann@example.com or call +1 (555) 123-4567\n"
                                                "https://example.com/one https://example.org/two"))},
        {"a labelled text", labelled},
        {"a file", ClipboardItem::makeFile(QUrl::fromLocalFile(QStringLiteral("/nonexistent/report.pdf")))},
        {"a picture", ClipboardItem::makeImage(ImageHandle::fromImage(picture))},
        {"a quick pin", ClipboardItem::makeText(QStringLiteral("pinned words")), ItemContextMenu::Subject::quickPin},
        {"a short text again", ClipboardItem::makeText(QStringLiteral("hello world"))},
    };
    QMenu* first = nullptr;
    WId window = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QMenu* menu = menus.popup(c.item, QPoint(100, 100), c.subject);
        ASSERT_TRUE(menu);
        if (!first) {
            first = menu;
            window = menu->winId();
        }
        EXPECT_EQ(menu, first) << "made again";
        EXPECT_EQ(menu->winId(), window) << "its native window made again";
        const QList<ItemMenuEntry> entries = ItemMenuModel::build(c.item, menus.prepare(c.item, c.subject));
        std::unique_ptr<QMenu> fresh(ItemContextMenu::makeMenu(entries, [](const ItemMenuEntry&) {}));
        EXPECT_EQ(tree(*menu), tree(*fresh));
        // As Escape closes it.
        QTest::keyClick(menu, Qt::Key_Escape);
        EXPECT_FALSE(menu->isVisible());
    }
}

namespace {

// Opens each submenu of `menu` (an open menu) as the keys do, checks what
// it shows against `fresh`'s, and closes it again with Escape. Records the
// native window each submenu had in `windows`.
struct SubmenuWindows {
    QHash<const QMenu*, WId> seen;
    int openedAgain = 0;
    int madeAgain = 0;
};

void walkSubmenus(QMenu& menu, const QMenu& fresh, SubmenuWindows& windows)
{
    const QList<QAction*> actions = menu.actions();
    const QList<QAction*> expected = fresh.actions();
    ASSERT_EQ(actions.size(), expected.size());
    for (qsizetype i = 0; i < actions.size(); ++i) {
        QMenu* sub = actions[i]->menu();
        if (!sub)
            continue;
        SCOPED_TRACE(actions[i]->text().toStdString());
        menu.setActiveAction(actions[i]);
        QTest::keyClick(&menu, Qt::Key_Right);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sub->isVisible(); }, 60000)) << "never opened";
        EXPECT_EQ(tree(*sub), tree(*expected[i]->menu()));
        EXPECT_EQ(sub->accessibleName(), expected[i]->menu()->accessibleName());
        if (const auto known = windows.seen.constFind(sub); known != windows.seen.constEnd()) {
            ++windows.openedAgain;
            if (*known != sub->winId())
                ++windows.madeAgain;
        }
        windows.seen.insert(sub, sub->winId());
        walkSubmenus(*sub, *expected[i]->menu(), windows);
        QTest::keyClick(sub, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sub->isVisible(); }, 60000)) << "stayed open";
        EXPECT_TRUE(menu.isVisible()) << "Escape in a submenu closed its parent too";
    }
}

} // namespace

// The submenus of the menu that serves every item are kept as well: each
// one opened for an item shows that item's entries, not those it showed
// for the item before, and closes as a user closes it; one kept keeps its
// native window too.
TEST(ItemContextMenu, ItsSubmenusOpenedAgainShowEachItemsOwnEntries)
{
    ItemActions actions(ItemActions::Services{});
    ItemContextMenu::Services services;
    services.actions = &actions;
    ItemContextMenu menus(services);

    const struct {
        const char* what;
        ClipboardItem item;
    } cases[] = {
        {"a text with two links",
         ClipboardItem::makeText(QStringLiteral("see https://example.com/one and https://example.com/two"))},
        {"a text with three other links and a mail",
         ClipboardItem::makeText(QStringLiteral("ann@example.com\nhttps://example.org/a https://example.org/b "
                                                "https://example.org/c"))},
        {"a text with no link", ClipboardItem::makeText(QStringLiteral("two\nlines"))},
        {"a text with one link on one line", ClipboardItem::makeText(QStringLiteral("go to https://example.net/x"))},
        {"the first text again",
         ClipboardItem::makeText(QStringLiteral("see https://example.com/one and https://example.com/two"))},
    };
    SubmenuWindows windows;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<QMenu> menu = menus.popup(c.item, QPoint(100, 100));
        ASSERT_TRUE(menu);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 60000));
        const QList<ItemMenuEntry> entries = ItemMenuModel::build(c.item, menus.prepare(c.item));
        std::unique_ptr<QMenu> fresh(ItemContextMenu::makeMenu(entries, [](const ItemMenuEntry&) {}));
        EXPECT_EQ(tree(*menu), tree(*fresh));
        walkSubmenus(*menu, *fresh, windows);
        QTest::keyClick(menu, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 60000));
    }
    EXPECT_GT(windows.openedAgain, 0) << "no submenu was kept";
    EXPECT_EQ(windows.madeAgain, 0) << "a kept submenu's native window made again";
}

// A submenu hides instead of closing when its parent's chain closes: an
// entry chosen in it, however deep, still runs once and closes every menu
// of the chain, each time the menu opens.
TEST(ItemContextMenu, AnEntryChosenInAKeptSubmenuRunsOnceAndClosesEveryMenu)
{
    const auto command = [](const char* title) {
        ItemMenuEntry e;
        e.title = QString::fromLatin1(title);
        e.action = ItemAction::toUppercase;
        return e;
    };
    const auto submenu = [](const char* title, QList<ItemMenuEntry> children) {
        ItemMenuEntry e;
        e.kind = ItemMenuEntry::Kind::submenu;
        e.title = QString::fromLatin1(title);
        e.children = std::move(children);
        return e;
    };
    const QList<ItemMenuEntry> entries{
        command("Top"), submenu("Case", {command("UPPERCASE"), submenu("More", {command("Title Case")})})};
    const struct {
        const char* what;
        QList<int> path; // the entry opened at each level, the last one chosen
        QString chosen;
    } cases[] = {
        {"an entry of a submenu", {1, 0}, QStringLiteral("UPPERCASE")},
        {"an entry of a submenu's submenu", {1, 1, 0}, QStringLiteral("Title Case")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList chosen;
        const std::unique_ptr<QMenu> top(
            ItemContextMenu::makeMenu(entries, [&](const ItemMenuEntry& e) { chosen << e.title; }));
        top->setAttribute(Qt::WA_DeleteOnClose, false);
        // Twice: the second time through the submenus kept from the first.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            chosen.clear();
            top->popup(QPoint(100, 100));
            ASSERT_TRUE(QTest::qWaitFor([&] { return top->isVisible(); }, 60000));
            QList<QMenu*> chain{top.get()};
            for (qsizetype level = 0; level < c.path.size(); ++level) {
                QMenu* menu = chain.last();
                QAction* action = menu->actions().at(c.path[level]);
                menu->setActiveAction(action);
                if (level + 1 == c.path.size()) {
                    QTest::keyClick(menu, Qt::Key_Return);
                    break;
                }
                QTest::keyClick(menu, Qt::Key_Right);
                ASSERT_TRUE(QTest::qWaitFor([&] { return action->menu()->isVisible(); }, 60000));
                chain << action->menu();
            }
            const auto anyOpen = [&] {
                return std::any_of(chain.begin(), chain.end(), [](const QMenu* m) { return m->isVisible(); });
            };
            ASSERT_TRUE(QTest::qWaitFor([&] { return !anyOpen(); }, 60000)) << "a menu of the chain stayed open";
            QCoreApplication::processEvents();
            EXPECT_EQ(chosen, QStringList{c.chosen});
        }
    }
}

// A quick pin's text is no history item: a label or an edit made through
// its menu would be lost, so its menu offers neither; a history item's menu,
// with the picker's content editor at hand, offers both.
TEST(ItemContextMenu, APinsMenuLeavesOutWhatOnlyAHistoryItemKeeps)
{
    ItemActions::Services actionServices;
    actionServices.contentEditor = true;
    ItemActions actions(actionServices);
    ItemContextMenu::Services services;
    services.actions = &actions;
    ItemContextMenu menu(services);

    ClipboardItem text = ClipboardItem::makeText(QStringLiteral("hello"));
    text.setCustomLabel(QStringLiteral("greeting"));
    const QStringList history = titles(ItemMenuModel::build(text, menu.prepare(text)));
    EXPECT_TRUE(history.contains(QStringLiteral("Edit label\u2026")));
    EXPECT_TRUE(history.contains(QStringLiteral("Remove label")));
    EXPECT_TRUE(history.contains(QStringLiteral("Edit\u2026")));

    const QStringList pin = titles(
        ItemMenuModel::build(text, menu.prepare(text, ItemContextMenu::Subject::quickPin)));
    // No sharing, results, browser or notes here: the text section keeps
    // only its separators and its count.
    EXPECT_EQ(pin, (QStringList{"Save as Snippet\u2026", "-", "-", "-", "-", "1 word \u00B7 5 chars"}));
}

TEST(ItemContextMenu, AnAmpersandInATitleShowsAsItself)
{
    ItemMenuEntry action;
    action.title = QStringLiteral("a?b=1&c=2");
    action.action = ItemAction::share;
    ItemMenuEntry parent;
    parent.kind = ItemMenuEntry::Kind::submenu;
    parent.title = QStringLiteral("Resize & Copy");
    parent.children = {action};
    std::unique_ptr<QMenu> menu(ItemContextMenu::makeMenu({parent}, [](const ItemMenuEntry&) {}));
    ASSERT_EQ(menu->actions().size(), 1);
    QAction* sub = menu->actions().first();
    EXPECT_EQ(sub->text(), QStringLiteral("Resize && Copy")) << "not a shortcut mark";
    EXPECT_EQ(sub->iconText(), QStringLiteral("Resize & Copy"));
    ASSERT_TRUE(sub->menu());
    EXPECT_EQ(sub->menu()->actions().first()->iconText(), QStringLiteral("a?b=1&c=2"));
}

namespace {

// Opened from the keyboard or by a screen reader, with no button of the
// pointer held, the item menu starts with its first entry active: what a
// screen reader reads is where the keys are.
TEST(ItemContextMenu, OpenedWithoutThePointerTheFirstEntryIsActive)
{
    ItemActions actions(ItemActions::Services{});
    ItemContextMenu::Services services;
    services.actions = &actions;
    ItemContextMenu menus(services);
    QPointer<QMenu> menu = menus.popup(ClipboardItem::makeText(QStringLiteral("hello world")), QPoint(100, 100));
    ASSERT_TRUE(menu);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->activeAction() != nullptr; }, 60000));
    QAction* first = nullptr;
    for (QAction* action : menu->actions())
        if (!first && action->isVisible() && action->isEnabled() && !action->isSeparator())
            first = action;
    EXPECT_EQ(menu->activeAction(), first);
    menu->close();
}

} // namespace
