// The Add Text dialog: the choices it offers for a text, the items it adds
// in each mode (Windows texts included), dropped files, the backdrop, and
// the keyboard it asks for and gives back. And the editor's bands.
#include "AccessibleEvents.h"
#include "TestEnvironment.h"
#include "WatchedClipboardInstalled.h"
#include "boards/panel/AddTextDialog.h"
#include "boards/panel/HighlightedTextEditor.h"
#include "boards/panel/SplitChoiceRadio.h"
#include "platform/fake/FakePasteboard.h"
#include "ui/DialogButton.h"
#include "ui/PlainTextContent.h"
#include "ui/PlainTextDocuments.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::test::waitUntil;

namespace {

// A Markdown text of `sections` "## " paragraphs, well past what editors
// take in directly.
QString markdown(int sections, const QString& lineEnd = QStringLiteral("\n"))
{
    QString text;
    for (int i = 0; i < sections; ++i)
        text += QStringLiteral("## Head %1").arg(i) + lineEnd + QStringLiteral("Body of section %1.").arg(i) + lineEnd
                + lineEnd;
    return text;
}

// The editor holds its whole text and knows its counts and bands.
bool settled(const HighlightedTextEditor& editor)
{
    return !editor.isLoading() && editor.isAnalysisCurrent();
}

class AddText : public ::testing::Test {
protected:
    AddText()
    {
        panel.resize(520, 600);
        panel.show();
    }

    AddTextDialog::Services services()
    {
        return {[this](const QStringList& contents) { added.append(contents); },
                [this] { return fileText; }};
    }

    QWidget panel;
    QList<QStringList> added;
    std::optional<QString> fileText;
};

TEST_F(AddText, AWindowsTextSplitsByParagraphsIntoTheRightItems)
{
    AddTextDialog dialog(services(), &panel);
    dialog.present();
    dialog.setText(QStringLiteral("First line\r\nsame item\r\n\r\nSecond item\r\n\r\n## Third\r\nitem\r\n"));
    EXPECT_FALSE(dialog.text().contains(QLatin1Char('\r')));
    EXPECT_EQ(dialog.counts().paragraphs, 3);
    EXPECT_EQ(dialog.counts().lines, 5);
    ASSERT_TRUE(dialog.paragraphsChoice()->isVisibleTo(&dialog));
    dialog.paragraphsChoice()->click();
    EXPECT_EQ(dialog.splitMode(), PasteSplitMode::paragraphs);
    EXPECT_EQ(dialog.addButton()->text(), QStringLiteral("Add 3 items"));
    dialog.addButton()->click();
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0], (QStringList{"First line\nsame item", "Second item", "## Third\nitem"}));
    EXPECT_FALSE(dialog.isShowing());
}

// The keyboard goes back to the program worked in as the dialog closes:
// a screen reader hears what was added instead, by the button's count.
TEST_F(AddText, WhatItAddsIsToldToAScreenReader)
{
    const QList<std::tuple<QString, PasteSplitMode, QString>> cases = {
        {QStringLiteral("one line"), PasteSplitMode::single, QStringLiteral("Added 1 item")},
        {QStringLiteral("a\n\nb\n\nc"), PasteSplitMode::paragraphs, QStringLiteral("Added 3 items")},
    };
    for (const auto& [text, mode, heard] : cases) {
        SCOPED_TRACE(heard.toStdString());
        AddTextDialog dialog(services(), &panel);
        dialog.present();
        dialog.setText(text);
        dialog.setSplitMode(mode);
        dialog.addButton()->click();
        EXPECT_EQ(test::alertsShowingIn(&panel), QStringList{heard});
    }
}

TEST_F(AddText, LinesModeMakesOneItemPerLineOfAWindowsFile)
{
    AddTextDialog dialog(services(), &panel);
    dialog.presentWithFileText(QStringLiteral("alpha\r\nbeta\r\n\r\ngamma\r\n"));
    EXPECT_TRUE(dialog.isShowing());
    EXPECT_EQ(dialog.splitMode(), PasteSplitMode::single);
    dialog.linesChoice()->click();
    dialog.commit();
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0], (QStringList{"alpha", "beta", "gamma"}));
}

TEST_F(AddText, TheChoicesFollowTheText)
{
    AddTextDialog dialog(services(), &panel);
    dialog.present();
    const auto offered = [&] {
        return QList<bool>{dialog.paragraphsChoice()->isVisibleTo(&dialog), dialog.linesChoice()->isVisibleTo(&dialog)};
    };
    const struct {
        QString text;
        QList<bool> rows; // paragraphs, lines
        QString addTitle;
        bool addEnabled;
    } cases[] = {
        {"  \n ", {false, false}, "Add item", false},
        {"one\ntwo", {false, true}, "Add item", true},
        {"one\n\ntwo", {false, true}, "Add item", true},
        {"## A\nx\n## B\ny", {true, true}, "Add item", true},
    };
    for (const auto& c : cases) {
        dialog.setText(c.text);
        EXPECT_EQ(offered(), c.rows) << c.text.toStdString();
        EXPECT_EQ(dialog.addButton()->text(), c.addTitle);
        EXPECT_EQ(dialog.addButton()->isEnabled(), c.addEnabled);
    }
    EXPECT_EQ(dialog.paragraphsChoice()->detail(), QStringLiteral("Each paragraph or ## header starts a new item"));
    EXPECT_EQ(dialog.linesChoice()->label(), QStringLiteral("Split into 4 items"));
    // Announced as the radio buttons they are, with their labels.
    QAccessibleInterface* choice = QAccessible::queryAccessibleInterface(dialog.linesChoice());
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->role(), QAccessible::RadioButton);
    EXPECT_EQ(choice->text(QAccessible::Name), QStringLiteral("Split into 4 items"));
    EXPECT_FALSE(choice->state().checked);
    ASSERT_TRUE(choice->actionInterface());
    choice->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(dialog.splitMode(), PasteSplitMode::lines);
    EXPECT_TRUE(choice->state().checked);
    choice->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(choice->state().checked) << "choosing it again leaves it chosen";

    // Lines selected, then lines deleted down to one: back to one item.
    dialog.setText(QStringLiteral("only line"));
    EXPECT_EQ(dialog.splitMode(), PasteSplitMode::single);
}

TEST_F(AddText, ADroppedFileJoinsTheTextAfterABlankLineAndAHeaderPicksParagraphs)
{
    AddTextDialog dialog(services(), &panel);
    dialog.present();
    dialog.setText(QStringLiteral("typed\n\n\n"));
    dialog.presentWithFileText(QStringLiteral("## From file\r\nbody"));
    EXPECT_EQ(dialog.text(), QStringLiteral("typed\n\n## From file\nbody"));
    EXPECT_EQ(dialog.splitMode(), PasteSplitMode::paragraphs);

    // Loading replaces the text and chooses the mode afresh.
    fileText = QStringLiteral("plain\nfile");
    dialog.loadFromFile();
    EXPECT_EQ(dialog.text(), QStringLiteral("plain\nfile"));
    EXPECT_EQ(dialog.splitMode(), PasteSplitMode::single);
    fileText.reset(); // cancelled: nothing changes
    dialog.loadFromFile();
    EXPECT_EQ(dialog.text(), QStringLiteral("plain\nfile"));
}

// A dropped text file: appended after one blank line when the dialog shows
// text, else it opens the dialog; the mode moves only from one item to
// paragraphs, and only for a file with a "## " line.
TEST_F(AddText, DroppedFilesAppendOrOpenByTheirRules)
{
    struct Case {
        const char* name;
        bool showing;
        QString existing;
        PasteSplitMode mode;
        QString file;
        QString text;
        PasteSplitMode expectedMode;
    };
    const QList<Case> cases{
        {"closed: opens", false, {}, PasteSplitMode::single, "## a\nb", "## a\nb", PasteSplitMode::paragraphs},
        {"open but empty: opens afresh", true, {}, PasteSplitMode::lines, "x\ny", "x\ny", PasteSplitMode::single},
        {"plain file keeps one item", true, "typed", PasteSplitMode::single, "plain", "typed\n\nplain",
         PasteSplitMode::single},
        {"trailing line feeds go first", true, "a\n\n\n", PasteSplitMode::single, "b", "a\n\nb",
         PasteSplitMode::single},
        {"lines stay lines", true, "a\nb", PasteSplitMode::lines, "## h", "a\nb\n\n## h", PasteSplitMode::lines},
        {"paragraphs stay", true, "a\n\nb", PasteSplitMode::paragraphs, "c\r\nd", "a\n\nb\n\nc\nd",
         PasteSplitMode::paragraphs},
        {"blank text is text", true, " ", PasteSplitMode::single, "x", " \n\nx", PasteSplitMode::single},
    };
    for (const Case& c : cases) {
        AddTextDialog dialog(services(), &panel);
        if (c.showing) {
            dialog.present();
            dialog.setText(c.existing);
            dialog.setSplitMode(c.mode);
        }
        dialog.presentWithFileText(c.file);
        EXPECT_TRUE(dialog.isShowing()) << c.name;
        EXPECT_EQ(dialog.text(), c.text) << c.name;
        EXPECT_EQ(dialog.splitMode(), c.expectedMode) << c.name;
    }
}

TEST_F(AddText, TheBackdropClosesOnlyABlankDialogAndTheKeyboardIsGivenBack)
{
    AddTextDialog dialog(services(), &panel);
    QSignalSpy keyboard(&dialog, &AddTextDialog::keyboardWanted);
    dialog.present();
    ASSERT_EQ(keyboard.count(), 1);
    EXPECT_TRUE(keyboard.at(0).at(0).toBool());
    QTRY_VERIFY_WITH_TIMEOUT(dialog.editor()->hasFocus() || !panel.isActiveWindow(), 30000);

    dialog.setText(QStringLiteral("keep me"));
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(3, dialog.height() - 3));
    EXPECT_TRUE(dialog.isShowing());

    dialog.setText(QStringLiteral("   "));
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(3, dialog.height() - 3));
    EXPECT_FALSE(dialog.isShowing());
    ASSERT_EQ(keyboard.count(), 2);
    EXPECT_FALSE(keyboard.at(1).at(0).toBool());
    EXPECT_TRUE(added.isEmpty());

    // Reopened, it is empty again and keeps things together.
    dialog.present();
    EXPECT_EQ(dialog.text(), QString());
    EXPECT_EQ(dialog.splitMode(), PasteSplitMode::single);
    QTest::keyClick(dialog.editor(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isShowing());
}

// "Load from file…" and the help mark take Tab focus and press on Return:
// a keyboard user loads a file and reads the help.
TEST_F(AddText, LoadFromFileAndHelpAreReachedAndPressedByKeys)
{
    AddTextDialog dialog(services(), &panel);
    dialog.present();
    fileText = QStringLiteral("from the file");
    QAbstractButton* load = nullptr;
    QAbstractButton* help = nullptr;
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == QStringLiteral("Load from file\u2026"))
            load = button;
        if (button->accessibleName() == QStringLiteral("Help"))
            help = button;
    }
    ASSERT_TRUE(load && help);
    for (QAbstractButton* button : {load, help})
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << button->accessibleName().toStdString();
    QSignalSpy helped(help, &QAbstractButton::clicked);
    QTest::keyClick(help, Qt::Key_Return);
    EXPECT_EQ(helped.count(), 1);
    QTest::keyClick(load, Qt::Key_Return);
    EXPECT_EQ(dialog.text(), QStringLiteral("from the file"));
}

// A large Markdown file dropped on the board: the dialog is there at once,
// the text follows with paragraphs chosen, its items are added, and a
// dismissed dialog keeps nothing of it.
TEST_F(AddText, ALargeFileOpensAtOnceAddsItsItemsAndNothingStaysAfterwards)
{
    AddTextDialog dialog(services(), &panel);
    const QString text = markdown(7000);
    dialog.presentWithFileText(text);
    EXPECT_TRUE(dialog.isShowing());
    EXPECT_FALSE(dialog.addButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return settled(*dialog.editor()) && dialog.addButton()->isEnabled(); }));
    EXPECT_EQ(dialog.splitMode(), PasteSplitMode::paragraphs);
    EXPECT_EQ(dialog.addButton()->text(), QStringLiteral("Add 7000 items"));

    // A second file joins it after a blank line, through the worker.
    dialog.presentWithFileText(QStringLiteral("## Appended\nlast"));
    ASSERT_TRUE(waitUntil([&] { return settled(*dialog.editor()) && dialog.addButton()->isEnabled(); }));
    EXPECT_EQ(dialog.addButton()->text(), QStringLiteral("Add 7001 items"));

    dialog.commit();
    EXPECT_FALSE(dialog.isShowing());
    ASSERT_TRUE(waitUntil([&] { return !added.isEmpty(); }));
    ASSERT_EQ(added.first().size(), 7001);
    EXPECT_EQ(added.first().first(), QStringLiteral("## Head 0\nBody of section 0."));
    EXPECT_EQ(added.first().last(), QStringLiteral("## Appended\nlast"));

    // Cancelled with a large text in it: nothing stays.
    dialog.presentWithFileText(text);
    ASSERT_TRUE(waitUntil([&] { return settled(*dialog.editor()); }));
    dialog.dismiss();
    EXPECT_TRUE(dialog.editor()->isEmpty());
    EXPECT_EQ(dialog.editor()->document()->characterCount(), 1);
    EXPECT_TRUE(dialog.editor()->bands().isEmpty());
    EXPECT_EQ(dialog.counts().lines, 0);
    EXPECT_EQ(dialog.splitMode(), PasteSplitMode::single);
}

// Escape, Cancel and the backdrop leave nothing behind either, and a
// dismissed dialog's small text is gone as well.
TEST_F(AddText, EveryWayOutLeavesTheDialogEmpty)
{
    AddTextDialog dialog(services(), &panel);
    const struct {
        const char* name;
        std::function<void()> leave;
    } ways[] = {
        {"Escape", [&] { QTest::keyClick(dialog.editor(), Qt::Key_Escape); }},
        {"dismiss", [&] { dialog.dismiss(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        dialog.present();
        dialog.setText(QStringLiteral("typed\n\nwords"));
        dialog.setSplitMode(PasteSplitMode::paragraphs);
        way.leave();
        EXPECT_FALSE(dialog.isOpen());
        EXPECT_TRUE(dialog.editor()->isEmpty());
        EXPECT_EQ(dialog.splitMode(), PasteSplitMode::single);
    }
}

TEST(HighlightedEditor, BandsAlternateAndFollowTheModeAndPastedText)
{
    HighlightedTextEditor editor;
    editor.setText(QStringLiteral("first\n\nsecond\n\nthird"));
    EXPECT_TRUE(editor.bands().isEmpty()); // single: one item, no band
    editor.setSplitMode(PasteSplitMode::paragraphs);
    const auto bands = editor.bands();
    ASSERT_EQ(bands.size(), 3);
    EXPECT_EQ(bands[0].range, (PasteSplit::Range{0, 6}));
    EXPECT_EQ(bands[1].range, (PasteSplit::Range{7, 7}));
    EXPECT_EQ(bands[2].range, (PasteSplit::Range{15, 5}));
    EXPECT_EQ((QList<int>{bands[0].parity, bands[1].parity, bands[2].parity}), (QList<int>{0, 1, 0}));
    EXPECT_EQ(editor.extraSelections().size(), 3);
    EXPECT_EQ(editor.extraSelections().at(1).format.background().color(), HighlightedTextEditor::bandColor(1));

    // Pasted Windows text arrives with line feeds and bands as it will split.
    editor.setText(QString());
    QApplication::clipboard()->setText(QStringLiteral("a\r\nb\r\n\r\nc"));
    editor.paste();
    EXPECT_EQ(editor.text(), QStringLiteral("a\nb\n\nc"));
    EXPECT_EQ(editor.bands().size(), 2);

    // Text replaced from outside keeps the caret where it still fits.
    editor.setText(QStringLiteral("0123456789"));
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(4);
    editor.setTextCursor(cursor);
    editor.setText(QStringLiteral("abcdef"));
    EXPECT_EQ(editor.textCursor().position(), 4);
    editor.setText(QStringLiteral("ab"));
    EXPECT_EQ(editor.textCursor().position(), 2);
}

// A large text is put in without the GUI thread building it: its beginning
// shows at once, read only, and the whole follows; its counts and bands
// come from the worker, and only the bands in view are drawn.
TEST(HighlightedEditor, ALargeTextComesInWholeWithItsBandsAndOnlyThoseInViewAreDrawn)
{
    HighlightedTextEditor editor;
    editor.resize(500, 400);
    editor.show();
    const QString text = markdown(8000, QStringLiteral("\r\n"));
    ASSERT_GT(text.size(), 4 * PlainTextDocuments::directLimit);
    const QString expected = PasteSplit::normalizedLineEnds(text);

    std::optional<bool> header;
    editor.setSplitMode(PasteSplitMode::paragraphs);
    editor.setText(text, [&](bool hasHeader) { header = hasHeader; });
    EXPECT_TRUE(editor.isLoading());
    EXPECT_TRUE(editor.isReadOnly());
    EXPECT_FALSE(editor.isEmpty());
    EXPECT_LE(editor.document()->characterCount(), PlainTextDocuments::beginningShown + 1);
    EXPECT_TRUE(expected.startsWith(PlainTextContent::of(editor.document())));

    ASSERT_TRUE(waitUntil([&] { return settled(editor); }));
    EXPECT_EQ(header, true);
    EXPECT_FALSE(editor.isReadOnly());
    EXPECT_EQ(PlainTextContent::of(editor.document()), expected);
    EXPECT_EQ(editor.text(), expected);
    const PasteSplit::Counts counts = PasteSplit::counts(expected);
    EXPECT_EQ(editor.counts().paragraphs, counts.paragraphs);
    EXPECT_EQ(editor.counts().labels, 8000);
    const QList<HighlightedTextEditor::Band> bands = editor.bands();
    ASSERT_EQ(bands.size(), 8000);
    EXPECT_EQ(bands.at(1).range, (PasteSplit::itemRanges(expected, PasteSplitMode::paragraphs).at(1)));
    // Drawn: the bands in view, not eight thousand cursors.
    const int drawn = int(editor.extraSelections().size());
    EXPECT_GE(drawn, 2);
    EXPECT_LT(drawn, 100);
    editor.verticalScrollBar()->setValue(editor.verticalScrollBar()->maximum());
    ASSERT_FALSE(editor.extraSelections().isEmpty());
    EXPECT_GT(editor.extraSelections().first().cursor.position(), expected.size() / 2);
}

// Changes made in a large text are followed by the worker's copy, which the
// bands, the counts and the items come from.
TEST(HighlightedEditor, TheWorkersCopyFollowsEveryChangeToALargeText)
{
    HighlightedTextEditor editor;
    editor.resize(500, 400);
    editor.show();
    editor.setText(markdown(6000));
    ASSERT_TRUE(waitUntil([&] { return settled(editor); }));

    const auto caretAt = [&](int position) {
        QTextCursor cursor = editor.textCursor();
        cursor.setPosition(position);
        editor.setTextCursor(cursor);
    };
    const QString nbsp(QChar::Nbsp);
    const QString separator(QChar::LineSeparator);
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"typed at the start", [&] { caretAt(0); QTest::keyClicks(&editor, QStringLiteral("Intro")); }},
        {"a new line in the middle", [&] { caretAt(50000); QTest::keyClick(&editor, Qt::Key_Return); }},
        {"Shift+Return", [&] { caretAt(60000); QTest::keyClick(&editor, Qt::Key_Return, Qt::ShiftModifier); }},
        {"special spaces kept", [&] { caretAt(70000); editor.insertPlainText(nbsp + separator); }},
        {"a selection deleted",
         [&] {
             QTextCursor cursor = editor.textCursor();
             cursor.setPosition(1000);
             cursor.setPosition(30000, QTextCursor::KeepAnchor);
             editor.setTextCursor(cursor);
             QTest::keyClick(&editor, Qt::Key_Delete);
         }},
        {"undone", [&] { editor.undo(); }},
        {"typed at the end", [&] { editor.moveCursor(QTextCursor::End); QTest::keyClicks(&editor, QStringLiteral("## Last")); }},
    };
    for (const auto& each : changes) {
        SCOPED_TRACE(each.name);
        each.change();
        ASSERT_TRUE(waitUntil([&] { return settled(editor); }));
        const QString shown = PlainTextContent::of(editor.document());
        EXPECT_EQ(editor.text(), shown);
        EXPECT_EQ(editor.counts().paragraphs, PasteSplit::counts(shown).paragraphs);
    }
    const QString shown = PlainTextContent::of(editor.document());
    EXPECT_TRUE(shown.contains(nbsp + separator));
    QStringList items;
    editor.withContents(PasteSplitMode::lines, [&](const QStringList& contents) { items = contents; });
    ASSERT_TRUE(waitUntil([&] { return !items.isEmpty(); }));
    EXPECT_EQ(items, PasteSplit::contents(shown, PasteSplitMode::lines));

    // A large paste goes in through the worker too, where the caret was.
    caretAt(5);
    QApplication::clipboard()->setText(markdown(3000, QStringLiteral("\r\n")));
    editor.paste();
    ASSERT_TRUE(waitUntil([&] { return settled(editor); }));
    const QString pasted = PasteSplit::normalizedLineEnds(markdown(3000));
    EXPECT_EQ(PlainTextContent::of(editor.document()), shown.left(5) + pasted + shown.mid(5));
    EXPECT_EQ(editor.textCursor().position(), 5 + pasted.size());
    EXPECT_EQ(editor.text(), PlainTextContent::of(editor.document()));

    // Back under the line, the editor counts at once again.
    editor.setText(QStringLiteral("a\n\nb"));
    EXPECT_TRUE(settled(editor));
    EXPECT_EQ(editor.counts().paragraphs, 2);
}

// Another program's copy, as the clipboard watch has read it; each ask
// counted.
class CountingPasteboard : public FakePasteboard {
public:
    std::optional<PasteboardContents> currentContents() const override
    {
        ++asked;
        return FakePasteboard::currentContents();
    }
    mutable int asked = 0;
};

// Ctrl+V takes another program's copy from the text the clipboard watch
// has already read, small or large, exactly and undoably as a paste from
// Qt's clipboard; where the watch has none, Qt's clipboard is read.
TEST(HighlightedEditor, CtrlVPastesTheWatchedCopyAndFallsBackToQtsClipboard)
{
    const QString large = markdown(3000, QStringLiteral("\r\n"));
    const struct {
        const char* name;
        std::optional<QString> watched;
        QString expected;
    } cases[] = {
        {"a small copy, Windows line ends made line feeds", QStringLiteral("one\r\ntwo"), QStringLiteral("one\ntwo")},
        {"a large copy, through the worker", large, PasteSplit::normalizedLineEnds(large)},
        {"nothing watched: Qt's clipboard", std::nullopt, QStringLiteral("from Qt")},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        CountingPasteboard pasteboard;
        const quorvane::test::WatchedClipboardInstalled installed(pasteboard);
        if (each.watched) {
            PasteboardContents copied;
            copied.types = {QStringLiteral("text/plain")};
            copied.text = each.watched;
            pasteboard.simulateCopy(copied);
        }
        HighlightedTextEditor editor;
        editor.resize(500, 400);
        editor.show();
        QApplication::clipboard()->setText(QStringLiteral("from Qt"));
        editor.setText(QStringLiteral("ab"));
        editor.moveCursor(QTextCursor::End);
        QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(waitUntil([&] { return settled(editor); }));
        EXPECT_EQ(pasteboard.asked, 1);
        EXPECT_EQ(editor.text(), QStringLiteral("ab") + each.expected);
        EXPECT_EQ(editor.textCursor().position(), 2 + each.expected.size());
        EXPECT_EQ(editor.counts().paragraphs, PasteSplit::counts(QStringLiteral("ab") + each.expected).paragraphs);
        if (each.expected.size() < PlainTextDocuments::directLimit) {
            // One undo takes the paste back whole.
            editor.undo();
            EXPECT_EQ(editor.text(), QStringLiteral("ab"));
        }
    }
}

// A read-only editor pastes nothing, and never asks.
TEST(HighlightedEditor, CtrlVInAReadOnlyEditorAsksForNoText)
{
    CountingPasteboard pasteboard;
    const quorvane::test::WatchedClipboardInstalled installed(pasteboard);
    PasteboardContents copied;
    copied.types = {QStringLiteral("text/plain")};
    copied.text = QStringLiteral("x");
    pasteboard.simulateCopy(copied);
    HighlightedTextEditor editor;
    editor.setText(QStringLiteral("kept"));
    editor.setReadOnly(true);
    QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(pasteboard.asked, 0);
    EXPECT_EQ(editor.text(), QStringLiteral("kept"));
}

// A text set while a large one is on its way takes its place for good:
// the large one, once built, is neither shown nor told of.
TEST(HighlightedEditor, ATextSetWhileALargeOneIsOnItsWayWins)
{
    HighlightedTextEditor editor;
    QStringList told;
    editor.setText(markdown(6000), [&](bool) { told << QStringLiteral("first"); });
    ASSERT_TRUE(editor.isLoading());
    editor.setText(QStringLiteral("small"));
    EXPECT_FALSE(editor.isLoading());
    EXPECT_FALSE(editor.isReadOnly());
    EXPECT_EQ(PlainTextContent::of(editor.document()), QStringLiteral("small"));

    // Two more on their way: the later one is what stays.
    editor.setText(markdown(5000, QStringLiteral("\r\n")), [&](bool) { told << QStringLiteral("second"); });
    editor.setText(QStringLiteral("last ") + markdown(5500), [&](bool) { told << QStringLiteral("third"); });
    ASSERT_TRUE(waitUntil([&] { return settled(editor); }));
    EXPECT_EQ(PlainTextContent::of(editor.document()), QStringLiteral("last ") + markdown(5500));
    EXPECT_EQ(told, (QStringList{"second", "third"}));
}

} // namespace

#include "boards/panel/BoardTextFilePrompt.h"

#include <QTemporaryDir>

namespace {

TEST(BoardTextFilePrompt, ReadsTheChosenFileAndWarnsWithTheReasonWhenItCannot)
{
    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    QString chosen;
    QStringList warnings;
    quorvane::BoardTextFilePrompt prompt(
        nullptr, {[&](QWidget*) { return chosen; },
                  [&](QWidget*, const QString& title, const QString&) { warnings << title; }});

    chosen = write(QStringLiteral("notes.txt"), "one\r\ntwo");
    EXPECT_EQ(prompt.chooseAndRead(), QStringLiteral("one\ntwo"));
    chosen.clear(); // cancelled
    EXPECT_EQ(prompt.chooseAndRead(), std::nullopt);
    EXPECT_TRUE(warnings.isEmpty());

    EXPECT_EQ(prompt.read(write(QStringLiteral("slides.pptx"), "PK")), std::nullopt);
    EXPECT_EQ(prompt.read(dir.filePath(QStringLiteral("missing.md"))), std::nullopt);
    EXPECT_EQ(warnings, (QStringList{"Unsupported file type", "Could not read file"}));
}

} // namespace
