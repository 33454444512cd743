// The content and snippet editor cards over a stand-in picker: what they
// hand over, what they refuse, which keys save, and where Tab goes in every
// card of the picker.
#include "TestEnvironment.h"
#include "picker/AccentColorPicker.h"
#include "picker/AccentColorSwatch.h"
#include "picker/ClearAllConfirmation.h"
#include "picker/ContentEditorDialog.h"
#include "picker/EditorDialogFrame.h"
#include "ui/DialogButton.h"
#include "picker/DialogTextEditor.h"
#include "picker/LabelEditorDialog.h"
#include "ui/DialogTextField.h"
#include "ui/BackgroundPlainText.h"
#include "picker/SnippetEditorDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Counts (or notes) the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Each constructor sets one of the two pointers and leaves the other null. The variable is
    // written through that pointer at every paint, so it must outlive the counter.
    PaintCounter(QWidget* widget, int& count) : m_count(&count) { widget->installEventFilter(this); }
    PaintCounter(QWidget* widget, bool& seen) : m_seen(&seen) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            if (m_count)
                ++*m_count;
            if (m_seen)
                *m_seen = true;
        }
        // Returning false passes the event on to the widget; true would swallow the paint, and the
        // widget would stay undrawn.
        return false;
    }

private:
    int* m_count = nullptr;
    bool* m_seen = nullptr;
};

class EditorDialogsTest : public ::testing::Test {
protected:
    // Lays the card over the whole host and then shows the host. The dialog must already be a
    // child of m_host, which owns it. A child made before the host is first shown appears with it,
    // but one made while the host is already visible stays hidden until its own show() is called,
    // as the tests that build several cards do.
    template <typename Dialog>
    Dialog& show(Dialog* dialog)
    {
        m_host.resize(600, 480);
        dialog->setGeometry(m_host.rect());
        showHost();
        return *dialog;
    }
    void showHost()
    {
        m_host.show();
        m_host.activateWindow();
        // No child can report the keyboard focus until its window is active, so the focus checks
        // in the tests depend on this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_host, 30000));
        QCoreApplication::processEvents();
    }

    // Parent of the cards, so one that a test does not delete itself goes with the fixture.
    QWidget m_host;
};

// --- Content editor ----------------------------------------------------------------

TEST_F(EditorDialogsTest, TheContentEditorHandsBackTheTextExactlyAndOnlyCtrlReturnSaves)
{
    // The text begins and ends with a line feed, so any trimming on the way in or out would show
    // in the draft.
    auto& dialog = show(new ContentEditorDialog(QStringLiteral("\nfirst line\n"), &m_host));
    QSignalSpy saved(&dialog, &ContentEditorDialog::saved);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.editor()->hasFocus(), 30000);

    // With the caret at the end, Return adds its break after the last one: the single line feed at
    // the end of the text becomes two.
    dialog.editor()->moveCursor(QTextCursor::End);
    QTest::keyClick(dialog.editor(), Qt::Key_Return);
    EXPECT_EQ(saved.count(), 0) << "Return starts a new line";
    EXPECT_EQ(dialog.draft(), QStringLiteral("\nfirst line\n\n"));
    QTest::keyClick(dialog.editor(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.first().first().toString(), QStringLiteral("\nfirst line\n\n")) << "blanks and breaks kept";
}

TEST_F(EditorDialogsTest, ABlankTextCannotBeSavedButCanBeCancelled)
{
    auto& dialog = show(new ContentEditorDialog(QStringLiteral(" \n  "), &m_host));
    QSignalSpy saved(&dialog, &ContentEditorDialog::saved);
    QSignalSpy cancelled(&dialog, &ContentEditorDialog::cancelled);
    EXPECT_FALSE(dialog.canSave());
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(dialog.editor()->hasFocus(), 30000);
    // Both ways to save are tried on the blank text, the shortcut and the button. The shortcut
    // does not pass through the disabled button, so it needs its own check.
    QTest::keyClick(dialog.editor(), Qt::Key_Return, Qt::ControlModifier);
    dialog.saveButton()->click();
    EXPECT_EQ(saved.count(), 0);
    dialog.cancelButton()->click();
    EXPECT_EQ(cancelled.count(), 1);
}

// A change inside a card (the caret blinking in its text, a letter typed)
// repaints what changed, never the whole card: a card drawn again at each
// blink of the caret, its shadow blurred anew each time, kept a core busy
// for as long as an editor stayed open.
TEST_F(EditorDialogsTest, ABlinkOfTheCaretRepaintsNoOtherPartOfTheCard)
{
    // Holds functions rather than widgets, so that each card is built inside the loop on the
    // fixture's host and can be deleted before the next one.
    struct Case {
        const char* name;
        std::function<EditorDialogFrame*(QWidget* host)> build;
        std::function<QPlainTextEdit*(EditorDialogFrame*)> text;
    };
    // Each static_cast is valid only because build in the same row made that very type; a new row
    // must keep its functions matched.
    const Case cases[] = {
        {"content editor", [](QWidget* host) { return new ContentEditorDialog(QStringLiteral("some text"), host); },
         [](EditorDialogFrame* d) { return static_cast<ContentEditorDialog*>(d)->editor(); }},
        {"snippet editor",
         [](QWidget* host) {
             return new SnippetEditorDialog(SnippetEditorDialog::saveAsSnippet(QStringLiteral("body")), host);
         },
         [](EditorDialogFrame* d) { return static_cast<SnippetEditorDialog*>(d)->contentEditor(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorDialogFrame* dialog = c.build(&m_host);
        QPlainTextEdit* text = c.text(dialog);
        // The card's labels (its title among them) lie away from the text.
        int titlePaints = 0;
        // All the label counters add to the one titlePaints. They are installed before the card is
        // shown, so that its first paint is seen too.
        std::vector<std::unique_ptr<PaintCounter>> counters;
        for (QLabel* label : dialog->card()->findChildren<QLabel*>())
            counters.push_back(std::make_unique<PaintCounter>(label, titlePaints));
        // Without a label there would be nothing to count, and a total of zero would prove
        // nothing.
        ASSERT_FALSE(counters.empty());
        // Painted once, then a caret-sized part of the text changes.
        show(dialog);
        // Needed from the second case on: the host is then already visible, and a child added to
        // it stays hidden until shown.
        dialog->show();
        // The first painting has to be over before the count is reset, or a late paint from
        // showing the card would be blamed on the small update below.
        QTRY_VERIFY_WITH_TIMEOUT(titlePaints > 0, 30000);
        QCoreApplication::processEvents();
        titlePaints = 0;
        bool textPainted = false;
        // A QPlainTextEdit draws its text on its viewport, so the filter and the update both go
        // there and not to the editor itself.
        PaintCounter textCounter(text->viewport(), textPainted);
        // update() only schedules a repaint. Waiting until the text was painted shows that the
        // repaint did take place, and only then does a title count of zero mean something.
        text->viewport()->update(QRect(4, 4, 2, 14));
        QTRY_VERIFY_WITH_TIMEOUT(textPainted, 30000);
        EXPECT_EQ(titlePaints, 0);
        delete dialog;
    }
}

// A long text (a copied log, megabytes of links) is laid into its editor
// on a worker: the card is built without it, empty and taking no typing
// until the text is in, and then edits and saves it whole. The text comes
// back through the event loop, so right after the card is made it cannot
// be in yet.
TEST_F(EditorDialogsTest, ALongTextComesIntoItsEditorAfterTheCardIsUp)
{
    // Grown to more than twice atOnceLimit, so that it is well past the size up to which a text is
    // put in at once.
    QString text;
    for (int i = 0; text.size() <= BackgroundPlainText::atOnceLimit * 2; ++i)
        text += QStringLiteral("line %1 of a long log\n").arg(i);
    struct Case {
        const char* name;
        std::function<EditorDialogFrame*(QWidget* host)> build;
        std::function<DialogTextEditor*(EditorDialogFrame*)> editor;
        std::function<QString(EditorDialogFrame*)> draft;
        std::function<DialogButton*(EditorDialogFrame*)> save;
    };
    const Case cases[] = {
        {"content editor", [&](QWidget* host) { return new ContentEditorDialog(text, host); },
         [](EditorDialogFrame* d) { return static_cast<ContentEditorDialog*>(d)->editor(); },
         [](EditorDialogFrame* d) { return static_cast<ContentEditorDialog*>(d)->draft(); },
         [](EditorDialogFrame* d) { return static_cast<ContentEditorDialog*>(d)->saveButton(); }},
        {"snippet editor",
         [&](QWidget* host) {
             return new SnippetEditorDialog(SnippetEditorDialog::editSnippet(QStringLiteral("Log"), text, std::nullopt),
                                            host);
         },
         [](EditorDialogFrame* d) { return static_cast<SnippetEditorDialog*>(d)->contentEditor(); },
         [](EditorDialogFrame* d) { return static_cast<SnippetEditorDialog*>(d)->contentDraft(); },
         [](EditorDialogFrame* d) { return static_cast<SnippetEditorDialog*>(d)->saveButton(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorDialogFrame* dialog = c.build(&m_host);
        DialogTextEditor* editor = c.editor(dialog);
        // These three checks run before the event loop gets a turn, since the text can arrive at
        // the first one that does.
        EXPECT_TRUE(editor->isLoadingText());
        EXPECT_TRUE(c.draft(dialog).isEmpty());
        EXPECT_TRUE(editor->isReadOnly()) << "nothing typed is lost to the text coming in";

        show(dialog);
        dialog->show();
        QTRY_VERIFY_WITH_TIMEOUT(!editor->isLoadingText(), 60000);
        EXPECT_EQ(c.draft(dialog), text);
        EXPECT_FALSE(editor->isReadOnly());
        // The caret stands at the start when the text has come in, so the words typed next land in
        // front of it: "new " and then the whole log.
        EXPECT_EQ(editor->textCursor().position(), 0);
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("new "));
        EXPECT_EQ(c.draft(dialog), QStringLiteral("new ") + text);
        // Save follows the text that came in, not the editor's first one.
        EXPECT_TRUE(c.save(dialog)->isEnabled());
        // Emptying the editor must turn Save off again, which shows that the button follows edits
        // made after the load and not just the load itself.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        EXPECT_FALSE(c.save(dialog)->isEnabled()) << "nothing left to save";
        // One undo brings back everything the Backspace removed and leaves the typed "new " in
        // place, so the text coming in has not broken the editor's undo.
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(c.draft(dialog), QStringLiteral("new ") + text);
        EXPECT_TRUE(c.save(dialog)->isEnabled());
        delete dialog;
    }
    // The content editor offers Save once its text is in.
    ContentEditorDialog* dialog = new ContentEditorDialog(text, &m_host);
    // This card is never shown, as the host was already visible when it was made. Its text still
    // comes in, so loading does not wait for the card to appear.
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(dialog->saveButton()->isEnabled(), 60000);
    delete dialog;
}

// --- Snippet editor -----------------------------------------------------------------

TEST(SnippetEditorJudgeTest, WhatASaveOfTheseDraftsDoes)
{
    using O = SnippetEditorDialog::SaveOutcome;
    struct Case {
        const char* title;
        const char* content;
        bool requiresTitle;
        O outcome;
    };
    // A blank text gives nothing whether or not a name is required. A blank name matters only when
    // one is required and there is a text to save. Blank includes spaces and line feeds, so a name
    // of two spaces and a break counts as missing.
    const Case cases[] = {
        {"", "text", true, O::nameRequired},   {"  \n", "text", true, O::nameRequired},
        {"Name", "  \n ", true, O::nothing},   {"", "text", false, O::save},
        {"", "   ", false, O::nothing},        {"Name", "text", true, O::save},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnippetEditorDialog::judge(QString::fromUtf8(c.title), QString::fromUtf8(c.content), c.requiresTitle),
                  c.outcome)
            << c.title << "|" << c.content << "|" << c.requiresTitle;
}

TEST_F(EditorDialogsTest, ANameIsRequiredToSaveAsSnippetAndTheErrorGoesWithTheFirstCharacter)
{
    // Only the ends of the text are to be trimmed: "  body", a break and " text " should be saved
    // as "body", the break and " text", with the space after the break kept.
    auto& dialog = show(new SnippetEditorDialog(SnippetEditorDialog::saveAsSnippet(QStringLiteral("  body\n text ")),
                                                &m_host));
    QSignalSpy saved(&dialog, &SnippetEditorDialog::saved);
    EXPECT_EQ(dialog.saveButton()->text(), QStringLiteral("Save Snippet"));
    // Save can be clicked here even though the name is missing. The click is refused with an error
    // and the focus moves to the name field, unlike a blank text, which disables the button.
    dialog.saveButton()->click();
    EXPECT_EQ(saved.count(), 0);
    EXPECT_TRUE(dialog.titleError());
    EXPECT_EQ(dialog.errorLabel()->text(), QStringLiteral("Snippet name required"));
    QTRY_VERIFY_WITH_TIMEOUT(dialog.nameField()->hasFocus(), 30000);

    QTest::keyClick(dialog.nameField(), Qt::Key_Space);
    EXPECT_TRUE(dialog.titleError()) << "a blank is not a name";
    // The space typed before is still in the field, so it now holds " Greeting". The name saved
    // below is "Greeting", which shows that names are trimmed as well.
    QTest::keyClicks(dialog.nameField(), QStringLiteral("Greeting"));
    EXPECT_FALSE(dialog.titleError());
    QTest::keyClick(dialog.nameField(), Qt::Key_Return);
    EXPECT_EQ(saved.count(), 0) << "Return does not save";

    dialog.colorPicker()->setColor(BoardAccentColor::yellow);
    dialog.saveButton()->click();
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.first().at(0).toString(), QStringLiteral("Greeting"));
    EXPECT_EQ(saved.first().at(1).toString(), QStringLiteral("body\n text")) << "trimmed, inner break kept";
    // The colour travels through the signal as an optional, so that having no colour can be told
    // from any of the colours.
    EXPECT_EQ(saved.first().at(2).value<std::optional<BoardAccentColor>>(), BoardAccentColor::yellow);
}

TEST_F(EditorDialogsTest, EditingASnippetAllowsAnEmptyNameButNotAnEmptyText)
{
    auto& dialog = show(new SnippetEditorDialog(
        SnippetEditorDialog::editSnippet(QStringLiteral("Old"), QStringLiteral("text"), BoardAccentColor::blue), &m_host));
    QSignalSpy saved(&dialog, &SnippetEditorDialog::saved);
    EXPECT_EQ(dialog.colorDraft(), BoardAccentColor::blue);
    // An edited snippet does not require a name, so the empty one is handed over as it is and
    // shows no error.
    dialog.nameField()->clear();
    dialog.saveButton()->click();
    ASSERT_EQ(saved.count(), 1);
    EXPECT_TRUE(saved.first().at(0).toString().isEmpty()) << "the owner names it after its text";

    // Blank text turns Save off as soon as it is set, with no click needed to find out.
    dialog.contentEditor()->setPlainText(QStringLiteral("  "));
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    EXPECT_EQ(AccentColorPicker::afterClick(BoardAccentColor::blue, BoardAccentColor::blue), std::nullopt)
        << "the chosen colour again clears it";
}

TEST_F(EditorDialogsTest, TheSnippetEditorSavesFromTheKeyboardThroughItsSaveButton)
{
    auto& dialog = show(new SnippetEditorDialog(
        SnippetEditorDialog::editSnippet(QStringLiteral("Old"), QStringLiteral("text"), std::nullopt), &m_host));
    QSignalSpy saved(&dialog, &SnippetEditorDialog::saved);
    dialog.contentEditor()->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.contentEditor()->hasFocus(), 30000);
    QTest::keyClick(dialog.contentEditor(), Qt::Key_Return);
    EXPECT_EQ(saved.count(), 0) << "Return in the text starts a line";

    // Three Tabs lead from the text to Save: the colours, which are one stop, then Cancel, then
    // Save. Each key is sent to whatever has the focus by then, since keyClick delivers to the
    // widget it is given.
    QTest::keyClick(dialog.contentEditor(), Qt::Key_Tab); // the colours
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Checked before Return is sent, so that a wrong stop shows up here and not as a missing save.
    ASSERT_EQ(QApplication::focusWidget(), dialog.saveButton());
    QTest::keyClick(dialog.saveButton(), Qt::Key_Return);
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.first().at(0).toString(), QStringLiteral("Old"));
}

// --- Tab in every card -------------------------------------------------------------

// Tab visits the card's fields and enabled buttons in their order and
// comes round to the first; Shift+Tab goes the other way. Neither ever
// reaches the fields of the picker beneath the card, made before it and
// after it.
struct TabCase {
    // Also becomes the end of the test's name, so it must be unique and made of letters, digits
    // and underscores only, as GoogleTest demands.
    const char* name;
    // Builds the card on the host; gives its stops in Tab order.
    std::function<QList<QWidget*>(QWidget* host)> build;
};

// Takes the host window from the fixture and the card to build from the parameter.
class CardTabOrder : public EditorDialogsTest, public ::testing::WithParamInterface<TabCase> {};

TEST_P(CardTabOrder, GoesRoundTheCardsOwnControls)
{
    m_host.resize(600, 480);
    // Qt's default Tab order follows the order in which widgets are made, so a field made before
    // the card and one made after it stand on either side of it in the chain. A card that did not
    // keep Tab to itself would run into one of them.
    auto* before = new QLineEdit(&m_host);
    const QList<QWidget*> stops = GetParam().build(&m_host);
    auto* after = new QLineEdit(&m_host);
    // Puts the field beneath the card, as the picker's own fields are. Stacking does not change
    // the Tab order, so both fields remain reachable in principle.
    after->lower();
    before->lower();
    ASSERT_FALSE(stops.isEmpty());
    showHost();
    stops.first()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == stops.first(); }));

    QList<QWidget*> forward;
    // As many Tabs as there are stops make one full round. From the first of the stops a, b, c the
    // focus goes to b, c and back to a, which is the list without its first entry followed by that
    // entry.
    for (qsizetype i = 0; i < stops.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward << QApplication::focusWidget();
    }
    QList<QWidget*> expected = stops.mid(1);
    expected << stops.first();
    EXPECT_EQ(forward, expected);

    // The forward round ended on the first stop, so this one starts there. For a, b, c it visits
    // c, b, a, the stops in reverse, and also ends where it began.
    QList<QWidget*> backward;
    for (qsizetype i = 0; i < stops.size(); ++i) {
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        backward << QApplication::focusWidget();
    }
    expected.clear();
    for (qsizetype i = stops.size() - 1; i >= 0; --i)
        expected << stops.at(i);
    EXPECT_EQ(backward, expected);
    EXPECT_FALSE(before->hasFocus());
    EXPECT_FALSE(after->hasFocus());
}

// Over the whole host, as over the picker.
template <typename Dialog>
Dialog* cover(QWidget* host, Dialog* dialog)
{
    // Returns the dialog with its own type, so the callers can reach the controls that only that
    // card has.
    dialog->setGeometry(host->rect());
    return dialog;
}

// The lambdas state their return type because a braced list of different widget pointers has no
// type of its own to deduce. A new card needs one more TabCase that lists its stops in Tab order,
// leaving out controls that are disabled.
INSTANTIATE_TEST_SUITE_P(
    Cards, CardTabOrder,
    ::testing::Values(
        TabCase{"LabelEditor",
                [](QWidget* host) -> QList<QWidget*> {
                    auto* d = cover(host, new LabelEditorDialog(QStringLiteral("x"), BoardAccentColor::red, host));
                    // The colours are one stop: the chosen one.
                    return {d->field(), d->colorPicker()->swatch(BoardAccentColor::red), d->cancelButton(),
                            d->saveButton()};
                }},
        TabCase{"SaveAsSnippet",
                [](QWidget* host) -> QList<QWidget*> {
                    auto* d = cover(host,
                                    new SnippetEditorDialog(SnippetEditorDialog::saveAsSnippet(QStringLiteral("t")), host));
                    // No colour is chosen for a new snippet, so the stop among the colours is the
                    // swatch for none.
                    return {d->nameField(), d->contentEditor(), d->colorPicker()->swatch(std::nullopt),
                            d->cancelButton(), d->saveButton()};
                }},
        // A blank text disables Save, which Tab then passes by.
        TabCase{"EditSnippetWithBlankText",
                [](QWidget* host) -> QList<QWidget*> {
                    // The text is a single space, which counts as blank, so the list ends at
                    // Cancel and the round goes from there to the name.
                    auto* d = cover(host, new SnippetEditorDialog(
                                              SnippetEditorDialog::editSnippet(QStringLiteral("n"), QStringLiteral(" "),
                                                                               std::nullopt),
                                              host));
                    return {d->nameField(), d->contentEditor(), d->colorPicker()->swatch(std::nullopt),
                            d->cancelButton()};
                }},
        TabCase{"ContentEditor",
                [](QWidget* host) -> QList<QWidget*> {
                    auto* d = cover(host, new ContentEditorDialog(QStringLiteral("text"), host));
                    return {d->editor(), d->cancelButton(), d->saveButton()};
                }},
        TabCase{"ClearAllConfirmation",
                [](QWidget* host) -> QList<QWidget*> {
                    auto* d = cover(host, new ClearAllConfirmation(host));
                    // Cancel comes first, so the button that clears is not the first stop.
                    return {d->cancelButton(), d->clearButton()};
                }}),
    [](const ::testing::TestParamInfo<TabCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A button's size is chosen once, when it is made: the dialogs' regular
// capsule, the notice's compact one and the add form's small one, each
// holding its whole text, each smaller than the one before.
TEST(DialogButtonTest, EachSizeHoldsItsTextAndTheSmallerSizesAreSmaller)
{
    using Look = DialogButton::Look;
    using Size = DialogButton::Size;
    // previous starts invalid for each look, so sizes are compared within one look only and the
    // regular size has nothing to be held against.
    for (const Look look : {Look::prominent, Look::destructive, Look::notice, Look::plain}) {
        QSize previous;
        for (const Size size : {Size::regular, Size::compact, Size::small}) {
            DialogButton button(QStringLiteral("Save Snippet"), look, size);
            EXPECT_EQ(button.buttonSize(), size);
            const QSize hint = button.sizeHint();
            EXPECT_GT(hint.width(), 40) << "the text fits";
            if (previous.isValid()) {
                EXPECT_LE(hint.width(), previous.width());
                EXPECT_LE(hint.height(), previous.height());
                // The plain look may keep its width from one size to the next and must only not
                // grow. The other three have to become strictly narrower at each step.
                if (look != Look::plain)
                    EXPECT_LT(hint.width(), previous.width()) << "a capsule shrinks with its size";
            }
            previous = hint;
        }
    }
    // Leaving out the size must give the same button as asking for the regular one.
    const QSize regular = DialogButton(QStringLiteral("Save"), Look::prominent).sizeHint();
    EXPECT_EQ(regular, DialogButton(QStringLiteral("Save"), Look::prominent, Size::regular).sizeHint());
}

} // namespace
