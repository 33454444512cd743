// Everything a mouse user does in the picker, done from the keyboard: Delete
// takes the lit row, Right goes onto a row's buttons (Space and Return press
// them), Ctrl+F and "/" go to the search, F6 goes round the rows, the
// search field and the buttons beside them. What has the keyboard is what a
// screen reader is told has it.
#include "PickerViewFixture.h"
#include "picker/PickerBanner.h"
#include "picker/PickerHeader.h"
#include "picker/PickerSearchBox.h"
#include "picker/PickerSelectionBar.h"
#include "picker/SelectionBarButton.h"
#include "picker/SymbolButton.h"
#include "picker/SymbolMenuButton.h"
#include "picker/state/PickerNavState.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

class PickerKeyboardReach : public ::testing::Test, protected PickerViewFixture {
protected:
    void SetUp() override
    {
        services.togglePreview = [this](const ClipboardItem& item) { previewed << item.content.toString(); };
        makePicker();
        store->setItems({text(QStringLiteral("alpha")), text(QStringLiteral("bravo")), text(QStringLiteral("charlie"))});
    }

    // The text of the row the keyboard is on, empty when none.
    QString keyboardRowText() const
    {
        const PickerListEntry* entry = list().listModel().entry(list().keyboardRow());
        return entry ? PickerListModel::entryText(*entry) : QString();
    }
    QStringList history() const
    {
        QStringList out;
        for (const ClipboardItem& item : store->items())
            out << item.content.toString();
        return out;
    }
    QWidget* focus() const { return QApplication::focusWidget(); }
    // What a screen reader is told has the keyboard in the list.
    QAccessibleInterface* listFocus() const
    {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&list());
        return iface ? iface->focusChild() : nullptr;
    }

    QStringList previewed;
};

// Delete takes the row the keyboard lights, pin, history item or snippet,
// and the keyboard stays in its place, on the row that follows. With no row
// lit, Delete takes nothing.
TEST_F(PickerKeyboardReach, DeleteTakesTheLitRowAndNothingElse)
{
    store->setQuickPins({pin(QStringLiteral("pinned words"))});
    store->setPinnedItems({snippet(QStringLiteral("Greeting"), QStringLiteral("Kind regards"))});
    open();
    ASSERT_TRUE(list().hasFocus()) << "the rows have the keyboard from the start";
    key(Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_EQ(history(), (QStringList{"alpha", "bravo", "charlie"})) << "nothing lit, nothing taken";
    EXPECT_EQ(store->quickPins().size(), 1);

    key(Qt::Key_Down); // shows the highlight: the pin
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    ASSERT_EQ(keyboardRowText(), QStringLiteral("bravo"));
    key(Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return history() == QStringList{"alpha", "charlie"}; }));
    ASSERT_TRUE(waitUntil([&] { return keyboardRowText() == QStringLiteral("charlie"); }));
    ASSERT_TRUE(listFocus());
    EXPECT_EQ(listFocus()->text(QAccessible::Name), QStringLiteral("charlie")) << "told where the keyboard is now";

    key(Qt::Key_Up);
    key(Qt::Key_Up);
    ASSERT_EQ(keyboardRowText(), QStringLiteral("pinned words"));
    key(Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return store->quickPins().isEmpty(); }));
    EXPECT_EQ(history(), (QStringList{"alpha", "charlie"})) << "the pin went, its item stays";

    key(Qt::Key_Tab); // the snippets tab
    key(Qt::Key_Down);
    ASSERT_EQ(keyboardRowText(), QStringLiteral("Greeting"));
    key(Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return store->pinnedItems().isEmpty(); }));
    EXPECT_EQ(pasteboard.writeCount(), 0) << "nothing pasted on the way";
}

// Right goes from the row onto its buttons and along them, Left back and,
// from the first, to the row; Space and Return press the button (never
// paste), and Up or Down go back to the rows. A screen reader is told the
// button has the keyboard, not the row.
TEST_F(PickerKeyboardReach, RightReachesTheRowsButtonsWhereSpaceAndReturnPressThem)
{
    open();
    key(Qt::Key_Down);
    ASSERT_EQ(keyboardRowText(), QStringLiteral("alpha"));
    key(Qt::Key_Right);
    ASSERT_TRUE(list().keyboardControl());
    EXPECT_EQ(list().keyboardControl()->name, QStringLiteral("Preview"));
    ASSERT_TRUE(listFocus());
    EXPECT_EQ(listFocus()->role(), QAccessible::Button);
    EXPECT_EQ(listFocus()->text(QAccessible::Name), QStringLiteral("Preview"));
    EXPECT_TRUE(listFocus()->state().focused);
    EXPECT_FALSE(listFocus()->parent()->state().focused) << "the row holds it no more";

    key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return previewed == QStringList{"alpha"}; }));
    key(Qt::Key_Right);
    EXPECT_EQ(list().keyboardControl()->name, QStringLiteral("Pin"));
    key(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return store->isPinned(QStringLiteral("alpha")); }));
    // The pin shows above the rows; the keyboard stays with its row, on the
    // button it pressed, which now unpins.
    ASSERT_TRUE(waitUntil([&] { return list().keyboardControl() && list().keyboardControl()->name == "Unpin"; }));
    EXPECT_EQ(keyboardRowText(), QStringLiteral("alpha"));
    EXPECT_EQ(pasteboard.writeCount(), 0) << "pressing buttons pastes nothing";

    // Past the last button the keyboard stays; back along them, then off the
    // first onto the row.
    for (int i = 0; i < 10; ++i)
        key(Qt::Key_Right);
    EXPECT_EQ(list().keyboardControl()->name, QStringLiteral("Remove"));
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Left);
    EXPECT_EQ(list().keyboardControl()->name, QStringLiteral("Preview"));
    key(Qt::Key_Left);
    EXPECT_FALSE(list().keyboardControl());
    ASSERT_TRUE(listFocus());
    EXPECT_EQ(listFocus()->text(QAccessible::Name), QStringLiteral("alpha"));

    key(Qt::Key_Right);
    key(Qt::Key_Down);
    EXPECT_FALSE(list().keyboardControl()) << "Down goes back to the rows";
    EXPECT_EQ(keyboardRowText(), QStringLiteral("bravo"));
}

// Ctrl+F and "/" take the keyboard to the search field, where typing
// searches and Return pastes the match; Escape there still closes the
// picker.
TEST_F(PickerKeyboardReach, CtrlFAndSlashGoToTheSearchWhereTypingFindsAndReturnPastes)
{
    for (const auto& [findKey, mods] : {std::pair{Qt::Key_F, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                        std::pair{Qt::Key_Slash, Qt::KeyboardModifiers()}}) {
        SCOPED_TRACE(int(findKey));
        makePicker();
        open();
        key(findKey, mods);
        ASSERT_EQ(focus(), view().searchField());
        EXPECT_TRUE(view().searchField()->text().isEmpty()) << "the key itself is not typed";
        QTest::keyClicks(view().searchField(), QStringLiteral("rav"));
        ASSERT_EQ(shown(), QStringList{"bravo"});
        key(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return writtenText() == QStringLiteral("bravo"); }));
        ASSERT_TRUE(waitUntil([&] { return !picker->window()->isVisible(); }));
    }
    makePicker();
    open();
    key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(focus(), view().searchField());
    key(Qt::Key_Escape);
    EXPECT_FALSE(PickerWindow::isOnScreen());
}

// F6 goes round the places the keyboard can be: the rows, the search field,
// the header's buttons, the banners' buttons, the selection bar, and
// Shift+F6 the other way; among the buttons of a place Tab and the arrows
// move and Space presses.
TEST_F(PickerKeyboardReach, F6GoesRoundTheRowsTheSearchAndTheButtons)
{
    services.isPreviewShowing = [] { return false; };
    makePicker();
    store->setItems({text(QStringLiteral("alpha")), text(QStringLiteral("bravo"))});
    open();
    QSignalSpy settings(picker.get(), &PickerWindow::openSettingsRequested);
    PickerHeader* header = view().header();
    ASSERT_FALSE(view().bannerArea()->shownBanners().isEmpty()) << "the privacy banner shows until used";
    PickerBanner* banner = view().bannerArea()->shownBanners().first();

    key(Qt::Key_F6);
    EXPECT_EQ(focus(), view().searchField());
    key(Qt::Key_F6);
    EXPECT_EQ(focus(), header->appearanceButton());
    key(Qt::Key_F6);
    EXPECT_EQ(focus(), banner->actionButton());
    key(Qt::Key_Tab);
    EXPECT_EQ(focus(), banner->dismissButton());
    key(Qt::Key_F6);
    EXPECT_EQ(focus(), &list()) << "no selection bar without a selection: back to the rows";
    key(Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(focus(), banner->actionButton());
    key(Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(focus(), header->appearanceButton());

    const QList<QWidget*> along{header->pauseButton(), header->settingsButton(), header->clearButton(),
                                header->closeButton(), header->appearanceButton()};
    for (QWidget* next : along) {
        key(Qt::Key_Right);
        EXPECT_EQ(focus(), next) << "round the header's buttons";
    }
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focus(), header->closeButton());
    key(Qt::Key_Left);
    key(Qt::Key_Up);
    ASSERT_EQ(focus(), header->settingsButton());
    key(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return settings.count() == 1; })) << "Space presses the gear";
    EXPECT_TRUE(PickerWindow::isOnScreen()) << "the picker does not close by itself";

    // A menu button opens its menu with the keys on its first entry.
    key(Qt::Key_Left);
    ASSERT_EQ(focus(), header->pauseButton());
    key(Qt::Key_Return);
    QMenu* menu = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu && menu->activeAction();
    }));
    EXPECT_EQ(menu->activeAction(), menu->actions().first());
    menu->close();
}

// While items are selected, F6 reaches the selection bar; a button that
// goes away with what it did hands the keyboard back to the rows.
TEST_F(PickerKeyboardReach, TheSelectionBarIsReachedAndTheKeyboardComesBackFromIt)
{
    defaults.set(QString::fromLatin1(PickerViewModel::privacyBannerSeenKey), true);
    open();
    key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return view().selectionBar()->isVisible(); }));
    key(Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(focus(), view().selectionBar()->deselectAllButton());
    key(Qt::Key_Right);
    EXPECT_EQ(focus(), view().selectionBar()->mergeButton());
    key(Qt::Key_Left);
    key(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return model().selectedIds().isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return focus() == &list(); })) << "the bar went: the keyboard is on the rows";
    key(Qt::Key_Down);
    EXPECT_EQ(keyboardRowText(), QStringLiteral("alpha")) << "and the keys are the rows' again";
}

// Ctrl+Space chooses the lit row as a Ctrl+click does, and unchooses it;
// a pin is never chosen. Two rows chosen so, the selection bar's Merge
// merges them from the keyboard alone.
TEST_F(PickerKeyboardReach, CtrlSpaceChoosesRowsThatTheSelectionBarThenMerges)
{
    defaults.set(QString::fromLatin1(PickerViewModel::privacyBannerSeenKey), true);
    QList<QStringList> merged;
    services.mergeItems = [&](const QList<ClipboardItem>& items, const QString&) -> std::optional<ClipboardItem> {
        QStringList texts;
        for (const ClipboardItem& item : items)
            texts << item.content.toString();
        merged << texts;
        return std::nullopt;
    };
    makePicker();
    store->setQuickPins({pin(QStringLiteral("pinned words"))});
    open();
    const auto chosen = [this] {
        QStringList out;
        for (const ClipboardItem& item : model().selectedItems())
            out << item.content.toString();
        return out;
    };

    key(Qt::Key_Down); // the highlight shows, on the pin
    key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(chosen().isEmpty()) << "a pin is not chosen";
    EXPECT_EQ(pasteboard.writeCount(), 0) << "nor pasted";
    key(Qt::Key_Down);
    ASSERT_EQ(keyboardRowText(), QStringLiteral("alpha"));
    key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(chosen(), QStringList{"alpha"});
    key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(chosen().isEmpty()) << "again: unchosen";
    key(Qt::Key_Space, Qt::ControlModifier);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(chosen(), (QStringList{"alpha", "charlie"})) << "in the order chosen";
    EXPECT_EQ(keyboardRowText(), QStringLiteral("charlie")) << "the keyboard stays on its row";

    ASSERT_TRUE(waitUntil([&] { return view().selectionBar()->isVisible(); }));
    key(Qt::Key_F6, Qt::ShiftModifier);
    ASSERT_EQ(focus(), view().selectionBar()->deselectAllButton());
    key(Qt::Key_Right);
    ASSERT_EQ(focus(), view().selectionBar()->mergeButton());
    key(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !merged.isEmpty(); }));
    EXPECT_EQ(merged, (QList<QStringList>{{"alpha", "charlie"}}));
}

} // namespace
