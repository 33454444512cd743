// A change to a long list in Settings (the excluded applications, the
// snippets) costs the rows of the entries it changed: every other row
// stays, however long the list, rows exist only for what is in view, the
// rows still show the list in order, and the list is encoded and written
// off the window's thread.
#include "SettingsFixture.h"
#include "WidgetsMade.h"
#include "settings/ExcludedAppRows.h"
#include "settings/ExcludedApps.h"

#include <QChildEvent>
#include <QLayout>
#include <QScopeGuard>
#include <QThread>
#include <QScrollArea>
#include <QScrollBar>

using namespace quorvane;
using namespace quorvane::test;

namespace {

class ListChangeCost : public SettingsFixture {
protected:
    // One list of the window: filled with `count` entries, changed, and
    // read back as the names its rows show, in order.
    struct List {
        const char* name;
        std::function<QWidget*(int count)> fill;
        std::function<void(bool add)> change;
        // The rows' names, top to bottom, and the names the stored list
        // gives the same rows.
        std::function<std::pair<QStringList, QStringList>()> shownAndStored;
        // Stored as one data value made from the list when written.
        bool encodedLater = false;
    };

    static QString firstButtonName(QWidget* row)
    {
        QAbstractButton* button = row->findChild<QAbstractButton*>();
        return button ? button->accessibleName() : QString();
    }
};

TEST_F(ListChangeCost, OneChangeToALongListMakesAtMostOneRow)
{
    const List exclusions{
        "excluded applications",
        [this](int count) -> QWidget* {
            StoreSettings settings = store->settings();
            settings.customExcludedBundleIDs.clear();
            for (int i = 0; i < count; ++i)
                settings.customExcludedBundleIDs.append(QStringLiteral("tool-%1").arg(i));
            store->setSettings(settings);
            ExcludedAppRows* rows = showWindow(SettingsTab::privacy).privacyTab()->customRows();
            // Scrolled to the end, as a user who went there to add one.
            QScrollArea* area = nullptr;
            for (QWidget* w = rows; w && !area; w = w->parentWidget())
                area = qobject_cast<QScrollArea*>(w);
            if (area) {
                // The range catches up with the list's height a turn or more
                // after it is shown: scrolled again until the end is in view.
                QScrollBar* bar = area->verticalScrollBar();
                EXPECT_TRUE(waitUntil([&] {
                    bar->setValue(bar->maximum());
                    return rows->rowsInOrder().last().first == count - 1;
                })) << "the end of " << count << " entries never came into view";
            }
            return rows;
        },
        [this](bool add) {
            PrivacyTab* tab = window->privacyTab();
            if (add)
                tab->addExcludedApp(QStringLiteral("org.example.Added"));
            else
                tab->removeExcludedApp(store->settings().customExcludedBundleIDs.first());
        },
        [this]() {
            ExcludedAppRows* rows = window->privacyTab()->customRows();
            QStringList shown;
            QStringList stored;
            for (const auto& [position, row] : rows->rowsInOrder()) {
                shown << firstButtonName(row);
                stored << QStringLiteral("Remove ")
                              + ExcludedApps::displayName(store->settings().customExcludedBundleIDs.at(position),
                                                          &applications);
                if (row->y() != position * rows->rowPitch())
                    shown << QStringLiteral("misplaced");
            }
            return std::make_pair(shown, stored);
        }};
    const List snippets{
        "snippets",
        [this](int count) -> QWidget* {
            QList<PinnedSnippet> list;
            for (int i = 0; i < count; ++i) {
                PinnedSnippet snippet;
                snippet.id = QUuid::createUuid();
                snippet.title = QStringLiteral("Snippet %1").arg(i);
                snippet.content = QStringLiteral("text %1").arg(i);
                snippet.createdAt = QDateTime::currentDateTimeUtc();
                snippet.sortOrder = i;
                list << snippet;
            }
            store->setPinnedItems(list);
            return showWindow(SettingsTab::snippets).snippetsTab()->list();
        },
        [this](bool add) {
            if (add)
                store->addSnippet(QStringLiteral("Added"), QStringLiteral("new text"), std::nullopt);
            else
                store->removeSnippet(store->pinnedItems().first().id);
        },
        [this]() {
            SnippetListView* rows = window->snippetsTab()->list();
            QStringList shown;
            QStringList stored;
            for (const auto& [position, row] : rows->rowsInOrder()) {
                shown << firstButtonName(row);
                stored << QStringLiteral("Edit ") + store->pinnedItems().at(position).title;
                if (row->y() != position * rows->rowPitch())
                    shown << QStringLiteral("misplaced");
            }
            return std::make_pair(shown, stored);
        },
        true};

    // What the settings' writing did on this thread, and the lists it
    // encoded elsewhere.
    std::atomic<int> settingsWorkHere{0};
    std::atomic<int> listsMadeElsewhere{0};
    defaults.setWorkWatch([&, window = QThread::currentThread()](SettingsWork work, const QString&) {
        if (QThread::currentThread() == window)
            ++settingsWorkHere;
        else if (work == SettingsWork::valueMade)
            ++listsMadeElsewhere;
    });
    const auto unwatch = qScopeGuard([this] {
        defaults.flush();
        defaults.setWorkWatch({});
    });
    // However long the list, no more rows than a few pages of the window.
    const auto rowsThere = [](QWidget* rows) {
        int there = 0;
        for (QWidget* row : rows->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            there += row->isVisible();
        return there;
    };

    for (const List& list : {exclusions, snippets}) {
        for (const int count : {100, 1000, 3000}) {
            QWidget* rows = list.fill(count);
            for (const bool add : {true, false}) {
                SCOPED_TRACE(std::string(list.name) + ", " + std::to_string(count) + (add ? ", add" : ", remove"));
                defaults.flush();
                settingsWorkHere = 0;
                listsMadeElsewhere = 0;
                WidgetsMade made(rows);
                list.change(add);
                nextTurn();
                EXPECT_LE(made.count, 1) << "rows made again";
                EXPECT_LE(rowsThere(rows), 100);
                const auto [shown, stored] = list.shownAndStored();
                EXPECT_EQ(shown, stored);
                defaults.flush();
                EXPECT_EQ(settingsWorkHere, 0);
                if (list.encodedLater)
                    EXPECT_EQ(listsMadeElsewhere, 1);
            }
            window->hide();
        }
    }
}

} // namespace
