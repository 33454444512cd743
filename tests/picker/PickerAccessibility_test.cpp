// Every control of the open picker has a name a screen reader can read:
// in each state the user can reach (rows hovered, a search typed, items
// selected, the label editor open, the clear-all confirmation up, the
// other tabs), every widget that takes the keyboard or a click is named.
#include "AccessibleEvents.h"
#include "ItemKindSamples.h"
#include "PickerViewFixture.h"
#include "picker/ClearAllConfirmation.h"
#include "picker/LabelEditorDialog.h"
#include "picker/PickerDialogLayers.h"
#include "picker/PickerDialogOverlay.h"
#include "picker/PickerTabButton.h"
#include "picker/SymbolButton.h"
#include "ui/DialogButton.h"
#include "ui/ScrolledAwayAccessibility.h"
#include "picker/PickerHeader.h"
#include "picker/PickerSearchBox.h"
#include "picker/rows/InlineSnippetAddForm.h"

#include <QPlainTextEdit>
#include <QTest>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Whether the widget answers a click itself: a press it accepts, handed to
// it alone (sent, an ignored press would go on to its parents). The release
// lands far outside, so that nothing is clicked.
bool takesClicks(QWidget* widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    press.setAccepted(false);
    static_cast<QObject*>(widget)->event(&press);
    const bool accepted = press.isAccepted();
    const QPointF away(-10000, -10000);
    QMouseEvent release(QEvent::MouseButtonRelease, away, widget->mapToGlobal(away), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    static_cast<QObject*>(widget)->event(&release);
    return accepted;
}

bool isControl(QWidget* widget)
{
    if (qobject_cast<QAbstractButton*>(widget))
        return true;
    if (widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus)
        return true;
    return takesClicks(widget);
}

QString describe(QWidget* widget)
{
    QString path = QString::fromLatin1(widget->metaObject()->className());
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        path = QString::fromLatin1(up->metaObject()->className()) + QStringLiteral(" > ") + path;
    return path;
}

class PickerAccessibilityTest : public ::testing::Test, protected PickerViewFixture {
protected:
    void SetUp() override
    {
        services.togglePreview = [](const ClipboardItem&) {};
        services.extractText = [](const ClipboardItem&) {};
        services.pickColor = [](const ClipboardItem&) {};
        services.showItemMenu = [](const ClipboardItem&, const QPoint&) {};
        services.isPreviewShowing = [] { return false; };
        services.closePreviews = [] {};
        // As the program does at start: Qt's own widgets under a card or
        // scrolled away say so.
        installScrolledAwayStates();
        makePicker();
        store->setItems(oneItemOfEachKind(clock.now(), QDir(dir.path())));
        store->setQuickPins({pin(QStringLiteral("a pinned text"))});
        store->setPinnedItems({snippet(QStringLiteral("Greeting"), QStringLiteral("Hello there"))});
        open();
    }

    // The controls without a name in the state now shown, one line each.
    std::string unnamedControls()
    {
        QCoreApplication::processEvents();
        QStringList missing;
        for (QWidget* widget : QApplication::allWidgets()) {
            if (!widget->isVisible() || widget->isWindow())
                continue;
            if (!isControl(widget))
                continue;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            const QString name = accessible ? accessible->text(QAccessible::Name).trimmed() : QString();
            if (name.isEmpty())
                missing.append(describe(widget));
        }
        missing.sort();
        missing.removeDuplicates();
        return missing.join(QLatin1Char('\n')).toStdString();
    }

    // Hovers row `row` and lays its buttons out, as painting it does.
    void hoverRow(int row)
    {
        hover(row);
        const PickerListEntry* entry = list().listModel().entry(row);
        list().rowDelegate().buttonRect(*entry, list().entryRect(row), RowButton::remove);
        list().rowDelegate().toolTipAt(*entry, list().entryRect(row), rowCenter(row));
    }
};

TEST_F(PickerAccessibilityTest, EveryControlIsNamedInEveryState)
{
    EXPECT_EQ(unnamedControls(), "") << "just opened";

    for (const QString& row : {QStringLiteral("a pinned text"), QStringLiteral("Meeting moved to Thursday at 3 pm, room 4.12"),
                               QStringLiteral("Image \u2014 480 \u00D7 320"), QStringLiteral("Quarterly report.pdf"),
                               QStringLiteral("ghp_9f8e7d6c5b4a3f2e1d0c")}) {
        const int at = rowOf(row);
        ASSERT_GE(at, 0) << row.toStdString();
        list().scrollToEntry(at, QAbstractItemView::PositionAtCenter, 0);
        hoverRow(at);
        EXPECT_EQ(unnamedControls(), "") << "hovering " << row.toStdString();
    }

    view().searchField()->setFocus();
    QTest::keyClicks(view().searchField(), QStringLiteral("e"));
    EXPECT_EQ(unnamedControls(), "") << "with a search typed (and its clear button)";
    view().searchField()->clear();

    model().toggleSelection(store->items().at(0).id);
    model().toggleSelection(store->items().at(1).id);
    EXPECT_EQ(unnamedControls(), "") << "with items selected";
    model().toggleSelection(store->items().at(0).id);
    model().toggleSelection(store->items().at(1).id);

    model().setActionErrorMessage(QStringLiteral("Couldn't read any text"));
    EXPECT_EQ(unnamedControls(), "") << "with an error shown";
    model().setActionErrorMessage(std::nullopt);

    model().openLabelEditor(store->items().at(0).id, QString());
    EXPECT_EQ(unnamedControls(), "") << "with the label editor open";
    model().closeLabelEditor();

    model().dialogs().setClearAllConfirmShown(true);
    EXPECT_EQ(unnamedControls(), "") << "with the clear-all confirmation up";
    model().dialogs().setClearAllConfirmShown(false);

    for (const PickerTab tab : {PickerTab::snippets, PickerTab::boards}) {
        model().chooseTab(tab);
        if (tab == PickerTab::snippets)
            hoverRow(rowOf(QStringLiteral("Greeting")));
        EXPECT_EQ(unnamedControls(), "") << "on another tab";
    }
}

// What a screen reader finds: the objects reached from the picker's window
// through the accessibility tree alone, as the desktop's bridge walks it.
QList<QAccessibleInterface*> reachable(QAccessibleInterface* root)
{
    QList<QAccessibleInterface*> out;
    QList<QAccessibleInterface*> next{root};
    while (!next.isEmpty()) {
        QAccessibleInterface* at = next.takeFirst();
        if (!at || !at->isValid() || out.size() > 5000)
            continue;
        out.append(at);
        for (int i = 0; i < at->childCount(); ++i)
            next.append(at->child(i));
    }
    return out;
}

QAccessibleInterface* findShown(QWidget* window, QAccessible::Role role, const QString& name)
{
    for (QAccessibleInterface* at : reachable(QAccessible::queryAccessibleInterface(window)))
        if (at->role() == role && at->text(QAccessible::Name) == name && !at->state().invisible)
            return at;
    return nullptr;
}

bool press(QAccessibleInterface* at)
{
    QAccessibleActionInterface* actions = at ? at->actionInterface() : nullptr;
    if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return false;
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    return true;
}

// The snippets tab's add button and the inline form it opens sit over the
// list's rows; a screen reader finds and presses them like any control.
TEST_F(PickerAccessibilityTest, TheAddButtonAndTheInlineFormAreReachedAndPressedThroughTheTree)
{
    store->setPinnedItems({});
    model().chooseTab(PickerTab::snippets);
    QCoreApplication::processEvents();
    QWidget* window = view().window();

    QAccessibleInterface* add = findShown(window, QAccessible::Button, QStringLiteral("Add Snippet"));
    ASSERT_TRUE(add) << "the add button is in the tree";
    ASSERT_TRUE(press(add));
    // A press through the tree clicks as a press of the pointer would, a
    // moment later.
    QTRY_VERIFY(model().isAddingSnippetInline());
    EXPECT_FALSE(findShown(window, QAccessible::Button, QStringLiteral("Add Snippet"))) << "the form took its place";

    QAccessibleInterface* name = findShown(window, QAccessible::EditableText, QStringLiteral("Name"));
    QAccessibleInterface* content = findShown(window, QAccessible::EditableText, QStringLiteral("Content"));
    ASSERT_TRUE(name);
    ASSERT_TRUE(content);
    ASSERT_TRUE(content->editableTextInterface());
    content->editableTextInterface()->insertText(0, QStringLiteral("Kind regards"));
    ASSERT_TRUE(name->editableTextInterface());
    name->editableTextInterface()->insertText(0, QStringLiteral("Sign-off"));
    EXPECT_TRUE(findShown(window, QAccessible::Button, QStringLiteral("Cancel")));
    ASSERT_TRUE(press(findShown(window, QAccessible::Button, QStringLiteral("Save"))));

    QTRY_COMPARE(store->pinnedItems().size(), 1);
    EXPECT_EQ(store->pinnedItems().first().title, QStringLiteral("Sign-off"));
    EXPECT_EQ(store->pinnedItems().first().content, QStringLiteral("Kind regards"));
    EXPECT_FALSE(model().isAddingSnippetInline());
    EXPECT_TRUE(findShown(window, QAccessible::Button, QStringLiteral("Add Snippet"))) << "back after the save";

    // Cancel, reached the same way, closes the form and saves nothing.
    ASSERT_TRUE(press(findShown(window, QAccessible::Button, QStringLiteral("Add Snippet"))));
    QTRY_VERIFY(findShown(window, QAccessible::Button, QStringLiteral("Cancel")));
    ASSERT_TRUE(press(findShown(window, QAccessible::Button, QStringLiteral("Cancel"))));
    QTRY_VERIFY(!model().isAddingSnippetInline());
    EXPECT_EQ(store->pinnedItems().size(), 1);
}

// The list's rows are painted; the tree carries them as list items whose
// children are the buttons each row draws.
QAccessibleInterface* listRow(PickerListView& list, const QString& name)
{
    for (QAccessibleInterface* at : reachable(QAccessible::queryAccessibleInterface(&list)))
        if (at->role() == QAccessible::ListItem && at->text(QAccessible::Name) == name)
            return at;
    return nullptr;
}

QStringList childNames(QAccessibleInterface* row)
{
    QStringList names;
    for (int i = 0; row && i < row->childCount(); ++i)
        names.append(row->child(i)->text(QAccessible::Name));
    return names;
}

QAccessibleInterface* childNamed(QAccessibleInterface* row, const QString& name)
{
    for (int i = 0; row && i < row->childCount(); ++i)
        if (row->child(i)->text(QAccessible::Name) == name)
            return row->child(i);
    return nullptr;
}

TEST_F(PickerAccessibilityTest, EachRowsButtonsAreItsNamedChildrenAndPressAsAClickDoes)
{
    const QString first = QStringLiteral("Meeting moved to Thursday at 3 pm, room 4.12");
    QAccessibleInterface* row = listRow(list(), first);
    ASSERT_TRUE(row) << "the first history row is a list item";
    EXPECT_EQ(row->parent(), QAccessible::queryAccessibleInterface(&list()));
    EXPECT_EQ(childNames(row), (QStringList{QStringLiteral("Preview"), QStringLiteral("Pin"),
                                            QStringLiteral("Save as Snippet"), QStringLiteral("Clear Formatting"),
                                            QStringLiteral("Remove")}))
        << "left to right, named as their help";
    for (int i = 0; i < row->childCount(); ++i) {
        QAccessibleInterface* button = row->child(i);
        EXPECT_EQ(button->role(), QAccessible::Button);
        EXPECT_EQ(button->parent(), row);
        EXPECT_EQ(row->indexOfChild(button), i);
        EXPECT_TRUE(row->rect().contains(button->rect())) << button->text(QAccessible::Name).toStdString();
        ASSERT_TRUE(button->actionInterface());
        EXPECT_TRUE(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
    // Only a lit row draws its buttons: the quick pin above takes the
    // keyboard's highlight (the first Down lights it), until Down moves it
    // here.
    EXPECT_TRUE(childNamed(row, QStringLiteral("Pin"))->state().invisible);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_FALSE(childNamed(row, QStringLiteral("Pin"))->state().invisible);
    QAccessibleInterface* listIface = QAccessible::queryAccessibleInterface(&list());
    QAccessibleInterface* second = listIface->child(listIface->indexOfChild(row) + 1);
    ASSERT_TRUE(second && second->childCount() > 0);
    EXPECT_TRUE(second->child(0)->state().invisible);

    ASSERT_TRUE(press(childNamed(row, QStringLiteral("Pin"))));
    QTRY_VERIFY_WITH_TIMEOUT(store->isPinned(first), 30000);
    EXPECT_EQ(pasteboard.writeCount(), 0) << "pinning pastes nothing";
    row = listRow(list(), first);
    ASSERT_TRUE(row);
    EXPECT_TRUE(childNames(row).contains(QStringLiteral("Unpin"))) << childNames(row).join(", ").toStdString();
    EXPECT_FALSE(childNames(row).contains(QStringLiteral("Pin")));

    // An image row offers its tools; the labelled row its label chip.
    QAccessibleInterface* image = listRow(list(), QStringLiteral("Image \u2014 480 \u00D7 320"));
    ASSERT_TRUE(image);
    EXPECT_TRUE(childNames(image).contains(QStringLiteral("Extract Text"))) << childNames(image).join(", ").toStdString();
    EXPECT_TRUE(childNames(image).contains(QStringLiteral("Pick Color")));
    QAccessibleInterface* labelled = listRow(list(), QStringLiteral("ghp_9f8e7d6c5b4a3f2e1d0c"));
    ASSERT_TRUE(labelled);
    ASSERT_TRUE(press(childNamed(labelled, QStringLiteral("Deploy token"))));
    QTRY_VERIFY_WITH_TIMEOUT(model().labelEditing().has_value(), 30000);
    EXPECT_EQ(model().labelEditing()->initialText, QStringLiteral("Deploy token"));
    model().closeLabelEditor();

    // The row itself pastes when pressed, as a click does.
    row = listRow(list(), first);
    ASSERT_TRUE(row->actionInterface());
    EXPECT_TRUE(row->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    ASSERT_TRUE(press(row));
    QTRY_COMPARE_WITH_TIMEOUT(writtenText(), first, 30000);
}

// A failed translation or transform shows in a line below the row's text;
// a screen reader reads it as the row's description.
TEST_F(PickerAccessibilityTest, ARowsTranslationOrTransformErrorIsItsDescription)
{
    ClipboardItem translated = text(QStringLiteral("bonjour"));
    translated.setTranslationError(QStringLiteral("The model server did not answer"));
    ClipboardItem transformed = text(QStringLiteral("some text"));
    transformed.setTransformError(QStringLiteral("Couldn't rewrite the text"));
    store->setItems({translated, transformed, text(QStringLiteral("fine"))});
    QCoreApplication::processEvents();
    const struct {
        QString row;
        QString described;
    } cases[] = {
        {QStringLiteral("bonjour"), QStringLiteral("The model server did not answer")},
        {QStringLiteral("some text"), QStringLiteral("Couldn't rewrite the text")},
        {QStringLiteral("fine"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        QAccessibleInterface* row = listRow(list(), c.row);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->text(QAccessible::Description), c.described);
    }
}

TEST_F(PickerAccessibilityTest, QuickPinAndSnippetRowsHaveTheirButtonsToo)
{
    QAccessibleInterface* pinRow = listRow(list(), QStringLiteral("a pinned text"));
    ASSERT_TRUE(pinRow);
    EXPECT_EQ(childNames(pinRow), (QStringList{QStringLiteral("Unpin"), QStringLiteral("Save as Snippet"),
                                               QStringLiteral("Clear Formatting"), QStringLiteral("Remove")}));
    ASSERT_TRUE(press(childNamed(pinRow, QStringLiteral("Remove"))));
    QTRY_VERIFY_WITH_TIMEOUT(store->quickPins().isEmpty(), 30000);

    model().chooseTab(PickerTab::snippets);
    QCoreApplication::processEvents();
    QAccessibleInterface* snippetRow = listRow(list(), QStringLiteral("Greeting"));
    ASSERT_TRUE(snippetRow) << shown().join(" | ").toStdString();
    ASSERT_TRUE(childNamed(snippetRow, QStringLiteral("Remove")));
    ASSERT_TRUE(press(childNamed(snippetRow, QStringLiteral("Remove"))));
    QTRY_VERIFY_WITH_TIMEOUT(store->pinnedItems().isEmpty(), 30000);
}

TEST_F(PickerAccessibilityTest, RowsAreShowingOnlyWhileOnScreen)
{
    QList<ClipboardItem> many;
    for (int i = 0; i < 40; ++i)
        many.append(ClipboardItem::makeText(QStringLiteral("entry %1").arg(i)));
    store->setItems(many);
    QCoreApplication::processEvents();
    const auto showing = [this](const QString& name) {
        QAccessibleInterface* row = listRow(list(), name);
        return row && !row->state().invisible && !row->state().offscreen;
    };
    EXPECT_TRUE(showing(QStringLiteral("entry 0")));
    EXPECT_FALSE(showing(QStringLiteral("entry 39"))) << "far below the view";
    ASSERT_TRUE(listRow(list(), QStringLiteral("entry 39"))) << "yet in the tree";

    list().scrollToEntry(rowOf(QStringLiteral("entry 39")), QAbstractItemView::PositionAtBottom, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(showing(QStringLiteral("entry 39")));
    EXPECT_FALSE(showing(QStringLiteral("entry 0"))) << "scrolled out of view";

    QAccessibleInterface* row = listRow(list(), QStringLiteral("entry 39"));
    const QAccessible::Id id = QAccessible::uniqueId(row);
    picker->dismiss(QStringLiteral("esc"));
    QTRY_VERIFY_WITH_TIMEOUT(!picker->window()->isVisible(), 30000);
    // Held by a screen reader past the close, the row says it is gone from
    // the screen.
    QAccessibleInterface* held = QAccessible::accessibleInterface(id);
    EXPECT_TRUE(!held || !held->isValid() || held->state().invisible || held->state().offscreen);
}

// A screen reader walks the rows and reads them later, one call at a time,
// while the history changes underneath (a picture copied meanwhile). Every
// row it holds then answers every question without harm: with its own
// words while it is still laid out, or as gone, never as another row. The
// list lays out a page of rows at first, so a copy on top pushes its last
// row beyond the page.
TEST_F(PickerAccessibilityTest, RowsAReaderHoldsAnswerAcrossChangesOfTheHistory)
{
    const int many = PickerListModel::firstPage + 40;
    // A copy arrives as the history with one more item on top.
    const auto copied = [this](const QString& words) {
        QList<ClipboardItem> items = store->items();
        items.prepend(text(words));
        store->setItems(items);
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
        std::function<bool()> isIn; // the list shows the change
    };
    const QList<Change> changes = {
        {"a copy on top", [&] { copied(QStringLiteral("new copy")); },
         [this] { return rowOf(QStringLiteral("new copy")) >= 0; }},
        {"the newest removed", [this] { store->remove(store->items().at(0)); },
         [this] { return rowOf(QStringLiteral("row 239")) < 0; }},
        {"another history", [this] { store->setItems(texts(3, QStringLiteral("other"))); },
         [this] { return rowOf(QStringLiteral("other 0")) >= 0; }},
        {"a search typed", [this] { model().setSearchText(QStringLiteral("row 19")); },
         [this] { return rowOf(QStringLiteral("row 239")) < 0; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        store->setQuickPins({});
        model().setSearchText(QString());
        QList<ClipboardItem> items = texts(many, QStringLiteral("row"));
        std::reverse(items.begin(), items.end()); // "row 239" on top
        store->setItems(items);
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(QStringLiteral("row 239")) >= 0, 60000);
        ASSERT_LT(list().listModel().rowCount(), many) << "every row laid out at once: nothing lies beyond the page";

        // The walk: each row and its buttons, held by their ids.
        struct Held {
            QAccessible::Id id;
            QString name;
        };
        QList<Held> held;
        for (QAccessibleInterface* at : reachable(QAccessible::queryAccessibleInterface(&list())))
            if (at->role() == QAccessible::ListItem)
                held.append({QAccessible::uniqueId(at), at->text(QAccessible::Name)});
        ASSERT_GT(held.size(), PickerListModel::firstPage / 2);

        change.apply();
        QTRY_VERIFY_WITH_TIMEOUT(change.isIn(), 60000);

        // The reads, each as a reader makes them.
        int answered = 0;
        for (const Held& each : held) {
            QAccessibleInterface* row = QAccessible::accessibleInterface(each.id);
            if (!row)
                continue;
            const bool valid = row->isValid();
            const QAccessible::State state = row->state();
            const QString name = row->text(QAccessible::Name);
            row->rect();
            if (QAccessibleActionInterface* actions = row->actionInterface())
                actions->actionNames();
            for (int i = 0; i < row->childCount(); ++i)
                if (QAccessibleInterface* button = row->child(i)) {
                    button->state();
                    button->text(QAccessible::Name);
                    button->rect();
                }
            if (valid && !state.invisible) {
                EXPECT_EQ(name, each.name) << "a row held across the change reads another";
                ++answered;
            }
        }
        if (QString(change.what) != QLatin1String("another history"))
            EXPECT_GT(answered, 0) << "the rows still there answer as themselves";
    }
}

// With a card over the picker, nothing beneath it shows to a screen reader
// or can be pressed through the tree, as nothing beneath it takes the
// pointer or the keys: not a row nor its buttons, not a tab, not the
// header's buttons, not the search; a later card covers an earlier one
// too. The card's own controls answer. So a second card never stacks on
// the first, and the item being labelled is never removed beneath it.
TEST_F(PickerAccessibilityTest, NothingBeneathAnOpenCardShowsOrCanBePressed)
{
    const QString first = QStringLiteral("Meeting moved to Thursday at 3 pm, room 4.12");
    const auto actions = [](QAccessibleInterface* at) {
        QAccessibleActionInterface* act = at ? at->actionInterface() : nullptr;
        return act ? act->actionNames() : QStringList();
    };
    const auto of = [](QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); };
    // Lit by the keys, so that the row draws its buttons.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    QAccessibleInterface* row = listRow(list(), first);
    ASSERT_TRUE(row);
    const auto beneath = [&] {
        return QList<std::pair<QString, QAccessibleInterface*>>{
            {QStringLiteral("row"), row},
            {QStringLiteral("its Remove"), childNamed(row, QStringLiteral("Remove"))},
            {QStringLiteral("its Save as Snippet"), childNamed(row, QStringLiteral("Save as Snippet"))},
            {QStringLiteral("a tab"), of(view().header()->tabButton(PickerTab::snippets))},
            {QStringLiteral("the settings button"), of(view().header()->settingsButton())},
            {QStringLiteral("the search"), of(view().searchField())},
        };
    };
    for (const auto& [name, at] : beneath()) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(at);
        EXPECT_FALSE(at->state().offscreen);
        if (name != QLatin1String("the search"))
            EXPECT_FALSE(actions(at).isEmpty());
    }

    struct Card {
        const char* what;
        std::function<void()> open;
        std::function<QWidget*()> ownButton;
        std::function<void()> close;
    };
    const QUuid labelled = store->items().at(0).id;
    const QList<Card> cards = {
        {"the label editor", [&] { model().openLabelEditor(labelled, QString()); },
         [&] { return static_cast<LabelEditorDialog*>(view().dialogOverlay()->layer(PickerDialogOverlay::Layer::label))
                   ->cancelButton(); },
         [&] { model().closeLabelEditor(); }},
        {"the clear-all confirmation", [&] { model().dialogs().setClearAllConfirmShown(true); },
         [&] { return static_cast<ClearAllConfirmation*>(
                          view().dialogOverlay()->layer(PickerDialogOverlay::Layer::clearAllConfirmation))
                   ->cancelButton(); },
         [&] { model().dialogs().setClearAllConfirmShown(false); }},
    };
    for (const Card& card : cards) {
        SCOPED_TRACE(card.what);
        card.open();
        QCoreApplication::processEvents();
        for (const auto& [name, at] : beneath()) {
            SCOPED_TRACE(name.toStdString());
            ASSERT_TRUE(at);
            EXPECT_TRUE(at->state().offscreen);
            EXPECT_TRUE(actions(at).isEmpty());
        }
        // Pressed all the same: nothing happens beneath the card.
        for (const QString& button : {QStringLiteral("Remove"), QStringLiteral("Save as Snippet")})
            if (QAccessibleActionInterface* act = childNamed(row, button)->actionInterface())
                act->doAction(QAccessibleActionInterface::pressAction());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(store->items().at(0).id, labelled) << "the item beneath the card was removed";
        EXPECT_FALSE(model().dialogs().isEditorOpen(PickerDialogLayers::Editor::saveSnippet))
            << "a second card stacked on the first";

        QAccessibleInterface* own = of(card.ownButton());
        ASSERT_TRUE(own);
        EXPECT_FALSE(own->state().offscreen);
        EXPECT_FALSE(actions(own).isEmpty());
        card.close();
        QCoreApplication::processEvents();
        QTRY_VERIFY_WITH_TIMEOUT(!row->state().offscreen, 30000);
        EXPECT_FALSE(actions(childNamed(row, QStringLiteral("Remove"))).isEmpty());
    }

    // A later card covers an earlier one: the label editor's own buttons
    // are beneath the confirmation.
    model().openLabelEditor(labelled, QString());
    QCoreApplication::processEvents();
    QWidget* editorCancel =
        static_cast<LabelEditorDialog*>(view().dialogOverlay()->layer(PickerDialogOverlay::Layer::label))->cancelButton();
    model().dialogs().setClearAllConfirmShown(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(of(editorCancel)->state().offscreen);
    EXPECT_TRUE(actions(of(editorCancel)).isEmpty());
    model().dialogs().setClearAllConfirmShown(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(of(editorCancel)->state().offscreen);
    model().closeLabelEditor();
}

// What the screen shows by itself, a screen reader hears in words: a row
// taken away, every row chosen or none, the selection deleted, the notice
// after a clear (with a new text when a second clear replaces the first).
TEST_F(PickerAccessibilityTest, ChangesTheScreenShowsByItselfAreTold)
{
    store->setItems({text(QStringLiteral("alpha")), text(QStringLiteral("bravo")), text(QStringLiteral("charlie"))});
    store->setQuickPins({pin(QStringLiteral("pinned words"))});
    QCoreApplication::processEvents();
    struct Step {
        const char* what;
        std::function<void()> act;
        QString heard;
    };
    const QList<Step> steps = {
        {"Delete on a history row", [&] {
             key(Qt::Key_Down);
             key(Qt::Key_Down);
             key(Qt::Key_Delete);
         },
         QStringLiteral("Removed \u201Calpha\u201D")},
        {"Delete on a pin", [&] {
             key(Qt::Key_Up);
             key(Qt::Key_Delete);
         },
         QStringLiteral("Unpinned \u201Cpinned words\u201D")},
        {"Ctrl+A", [&] { key(Qt::Key_A, Qt::ControlModifier); }, QStringLiteral("2 items selected")},
        {"Ctrl+A again", [&] { key(Qt::Key_A, Qt::ControlModifier); }, QStringLiteral("No items selected")},
        {"the selection deleted", [&] {
             key(Qt::Key_A, Qt::ControlModifier);
             model().deleteSelection();
         },
         QStringLiteral("Removed 2 items")},
        {"a clear", [&] {
             store->setItems(texts(3));
             QCoreApplication::processEvents();
             model().requestClearAll();
             model().confirmClearAll();
         },
         QStringLiteral("Cleared 3 items, Undo with Ctrl+Z")},
        {"a second clear over the notice", [&] {
             store->setItems(texts(1));
             QCoreApplication::processEvents();
             model().requestClearAll();
             model().confirmClearAll();
         },
         QStringLiteral("Cleared 4 items, Undo with Ctrl+Z")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        QTRY_VERIFY_WITH_TIMEOUT(alertsShowingIn(picker->window()).contains(step.heard), 30000);
    }
}

} // namespace
