// The quick wipe: which chord it is, the question it asks, what "Clear All"
// and "Cancel" do, and that the chord typed into our own windows is caught
// there and goes no further.
#include "QuietStoreTimings.h"
#include "TestEnvironment.h"
#include "app/QuickWipeShortcut.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakePasteboard.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

const Qt::KeyboardModifiers kCtrlAltShift = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;

// A key press and whether it is the quick wipe; the modifiers are compared as a complete set.
struct ChordCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool matches;
};

TEST(QuickWipeChord, OnlyCtrlAltShiftBackspaceItself)
{
    // The chord needs precisely its three modifiers. One too few, as without Shift, or one too
    // many, as with Meta or the keypad flag, makes it a different press, and Delete does not stand
    // in for Backspace.
    const ChordCase cases[] = {
        {Qt::Key_Backspace, kCtrlAltShift, true},
        // The X server's kill chord must never be ours.
        {Qt::Key_Backspace, Qt::ControlModifier | Qt::AltModifier, false},
        {Qt::Key_Backspace, kCtrlAltShift | Qt::MetaModifier, false},
        {Qt::Key_Backspace, kCtrlAltShift | Qt::KeypadModifier, false},
        {Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier, false},
        {Qt::Key_Backspace, Qt::NoModifier, false},
        {Qt::Key_Delete, kCtrlAltShift, false},
    };
    for (const ChordCase& c : cases)
        EXPECT_EQ(QuickWipeShortcut::matches(c.key, c.modifiers), c.matches)
            << QKeySequence(QKeyCombination(c.modifiers, c.key)).toString().toStdString();
    // The chord given out for use elsewhere and the test for a key press must agree, or a press
    // could be registered under one chord and checked against another.
    const KeyChord chord = QuickWipeShortcut::chord();
    EXPECT_TRUE(QuickWipeShortcut::matches(chord.key(), chord.keyboardModifiers()));
}

// Puts recorded callbacks in place of the dialog and the toast, so that a test decides the answer
// beforehand and reads afterwards what was asked and shown.
class QuickWipeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DiagnosticLogger::shared().setLogDirectory(m_dir.path());
        const ClipboardManager::Timings timings = test::quietStoreTimings();
        store = std::make_unique<ClipboardManager>(
            ClipboardManager::Services{&pasteboard, &front, &defaults, &clock, m_dir.path(), timings});
        QuickWipeShortcut::Services s;
        s.store = store.get();
        // The question is recorded before onAsk runs and the answer is read after it, so onAsk
        // acts while the question is open and can still change the answer. Both texts are joined
        // with a bar to be compared as one string.
        s.confirm = [this](const QString& message, const QString& informative) {
            questions.append(message + QLatin1Char('|') + informative);
            if (onAsk)
                onAsk();
            return answer;
        };
        s.showToast = [this](const QString& text) { toasts.append(text); };
        wipe = std::make_unique<QuickWipeShortcut>(s);
    }

    void TearDown() override
    {
        // The shortcut holds a plain pointer to the store and therefore goes first.
        wipe.reset();
        store.reset();
        DiagnosticLogger::shared().flush();
    }

    // Replaces the whole history, so earlier items do not add to the count.
    void fill(int count)
    {
        QList<ClipboardItem> items;
        for (int i = 0; i < count; ++i)
            items.append(ClipboardItem::makeText(QStringLiteral("item %1").arg(i)));
        store->setItems(items);
    }

    // Several rounds, because handling one event may post another that is processed only in the
    // next round.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    QTemporaryDir m_dir;
    FakePasteboard pasteboard;
    FakeFrontApplication front;
    UserDefaults defaults;
    ManualClock clock;
    std::unique_ptr<ClipboardManager> store;
    std::unique_ptr<QuickWipeShortcut> wipe;

    // True stands for "Clear All" and false for "Cancel".
    bool answer = true;
    // Runs inside the confirmation callback, which makes it possible to act while the question is
    // still open.
    std::function<void()> onAsk;
    QStringList questions;
    QStringList toasts;
};

TEST_F(QuickWipeTest, ClearAllEmptiesTheHistoryAndCountsWhatWent)
{
    struct Case {
        int items;
        QString detail;
        QString toast;
    };
    // One item takes the singular, none and several take the plural. An empty history is still
    // asked about and still reports "Cleared 0 items".
    const Case cases[] = {
        {1, QStringLiteral("Removes 1 item from Quorvane's history. Snippets and Boards are not affected. This can't be undone."),
         QStringLiteral("Cleared 1 item")},
        {0, QStringLiteral("Removes 0 items from Quorvane's history. Snippets and Boards are not affected. This can't be undone."),
         QStringLiteral("Cleared 0 items")},
        {3, QStringLiteral("Removes 3 items from Quorvane's history. Snippets and Boards are not affected. This can't be undone."),
         QStringLiteral("Cleared 3 items")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        // The records are emptied for each case, so that the comparisons below also prove there
        // was exactly one question and one toast.
        questions.clear();
        toasts.clear();
        fill(c.items);
        wipe->presentConfirmation();
        settle();
        EXPECT_EQ(questions, QStringList{QStringLiteral("Clear all clipboard history?|") + c.detail});
        EXPECT_EQ(toasts, QStringList{c.toast});
        EXPECT_TRUE(store->items().isEmpty());
        EXPECT_FALSE(wipe->isConfirmationOpen());
    }
}

// The wipe takes the quick pins too; the question says so when there are any.
TEST_F(QuickWipeTest, PinsThatGoWithTheWipeAreNamedInTheQuestion)
{
    struct Case {
        QStringList pins;
        QString detail;
    };
    // Items and pins are counted apart. In the second case two pins are also in the history and
    // the third is not, which makes 2 items and 3 pins; a pinned item is neither left out of the
    // first number nor merged into the second.
    const Case cases[] = {
        {{QStringLiteral("item 0")},
         QStringLiteral("Removes 2 items and 1 pin from Quorvane's history. Snippets and Boards are not affected. "
                        "This can't be undone.")},
        {{QStringLiteral("item 0"), QStringLiteral("item 1"), QStringLiteral("gone from history")},
         QStringLiteral("Removes 2 items and 3 pins from Quorvane's history. Snippets and Boards are not affected. "
                        "This can't be undone.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pins.size());
        questions.clear();
        fill(2);
        for (const QString& pin : c.pins)
            store->pinItem(pin);
        // Makes sure that the pins were really stored, including the one without a history item,
        // before the text is blamed for a wrong count.
        ASSERT_EQ(store->quickPins().size(), c.pins.size());
        wipe->presentConfirmation();
        settle();
        EXPECT_EQ(questions, QStringList{QStringLiteral("Clear all clipboard history?|") + c.detail});
        // Also gives the next case a clean start, since pins left here would be added to its
        // number.
        EXPECT_TRUE(store->quickPins().isEmpty());
        EXPECT_TRUE(store->items().isEmpty());
    }
}

TEST_F(QuickWipeTest, CancelKeepsEverything)
{
    fill(2);
    store->pinItem(QStringLiteral("item 1"));
    answer = false;
    wipe->presentConfirmation();
    settle();
    // The question was asked, so the history was kept because of the answer and not because
    // nothing happened.
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(store->items().size(), 2);
    EXPECT_EQ(store->quickPins().size(), 1);
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_FALSE(wipe->isConfirmationOpen());
}

TEST_F(QuickWipeTest, ASecondRequestWhileTheQuestionIsOpenAsksNothing)
{
    fill(2);
    // Asks again from within the first question. If the second request were not turned away, the
    // callback would call itself without end.
    onAsk = [this] {
        EXPECT_TRUE(wipe->isConfirmationOpen());
        wipe->presentConfirmation();
    };
    wipe->presentConfirmation();
    settle();
    EXPECT_EQ(questions.size(), 1);
    // One toast for two requests: the outer one still finishes its wipe, and the inner one adds
    // nothing.
    EXPECT_EQ(toasts.size(), 1);

    // Once answered, the next press asks again.
    onAsk = nullptr;
    // The history is empty by now, yet the question comes again. It is counted without settling
    // first, because the callback runs before presentConfirmation() returns.
    wipe->presentConfirmation();
    EXPECT_EQ(questions.size(), 2);
}

TEST_F(QuickWipeTest, TheChordInOurOwnWindowAsksAndNeverReachesTheTextField)
{
    fill(2);
    // Cancelling keeps the history out of it; this test is about who receives the key.
    answer = false;
    QLineEdit field(QStringLiteral("abc"));
    field.show();
    field.setFocus();
    wipe->start();
    wipe->start(); // a repeated start must not ask twice per press

    // Backspace with these modifiers would otherwise go to the focused field, so unchanged text
    // shows that the press was taken before it got there.
    QTest::keyClick(&field, Qt::Key_Backspace, kCtrlAltShift);
    settle();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(field.text(), QStringLiteral("abc"));

    // Other keys are the field's.
    QTest::keyClick(&field, Qt::Key_Backspace, Qt::ControlModifier | Qt::AltModifier);
    // Plain Backspace is sure to delete a character, so the text differs at the end whatever the
    // field makes of the press with Ctrl and Alt.
    QTest::keyClick(&field, Qt::Key_Backspace);
    settle();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_NE(field.text(), QStringLiteral("abc"));

    // Stopped, the chord is an ordinary key again.
    field.setText(QStringLiteral("abc"));
    field.end(false);
    wipe->stop();
    QTest::keyClick(&field, Qt::Key_Backspace, kCtrlAltShift);
    settle();
    // The count stays at one, so after stop() the same press no longer opens the question.
    EXPECT_EQ(questions.size(), 1);
}

} // namespace
