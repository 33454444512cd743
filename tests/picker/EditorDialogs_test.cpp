// The content and snippet editor cards over a stand-in picker: what they
// hand over, what they refuse, and which keys save.
#include "TestEnvironment.h"
#include "picker/AccentColorPicker.h"
#include "picker/ContentEditorDialog.h"
#include "ui/DialogButton.h"
#include "picker/DialogTextEditor.h"
#include "ui/DialogTextField.h"
#include "picker/SnippetEditorDialog.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

class EditorDialogsTest : public ::testing::Test {
protected:
    template <typename Dialog>
    Dialog& show(Dialog* dialog)
    {
        m_host.resize(600, 480);
        dialog->setGeometry(m_host.rect());
        m_host.show();
        m_host.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_host, 30000));
        QCoreApplication::processEvents();
        return *dialog;
    }

    QWidget m_host;
};

// --- Content editor ----------------------------------------------------------------

TEST_F(EditorDialogsTest, TheContentEditorHandsBackTheTextExactlyAndOnlyCtrlReturnSaves)
{
    auto& dialog = show(new ContentEditorDialog(QStringLiteral("\nfirst line\n"), &m_host));
    QSignalSpy saved(&dialog, &ContentEditorDialog::saved);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.editor()->hasFocus(), 30000);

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
    QTest::keyClick(dialog.editor(), Qt::Key_Return, Qt::ControlModifier);
    dialog.saveButton()->click();
    EXPECT_EQ(saved.count(), 0);
    dialog.cancelButton()->click();
    EXPECT_EQ(cancelled.count(), 1);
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
    auto& dialog = show(new SnippetEditorDialog(SnippetEditorDialog::saveAsSnippet(QStringLiteral("  body\n text ")),
                                                &m_host));
    QSignalSpy saved(&dialog, &SnippetEditorDialog::saved);
    EXPECT_EQ(dialog.saveButton()->text(), QStringLiteral("Save Snippet"));
    dialog.saveButton()->click();
    EXPECT_EQ(saved.count(), 0);
    EXPECT_TRUE(dialog.titleError());
    EXPECT_EQ(dialog.errorLabel()->text(), QStringLiteral("Snippet name required"));
    QTRY_VERIFY_WITH_TIMEOUT(dialog.nameField()->hasFocus(), 30000);

    QTest::keyClick(dialog.nameField(), Qt::Key_Space);
    EXPECT_TRUE(dialog.titleError()) << "a blank is not a name";
    QTest::keyClicks(dialog.nameField(), QStringLiteral("Greeting"));
    EXPECT_FALSE(dialog.titleError());
    QTest::keyClick(dialog.nameField(), Qt::Key_Return);
    EXPECT_EQ(saved.count(), 0) << "Return does not save";

    dialog.colorPicker()->setColor(BoardAccentColor::yellow);
    dialog.saveButton()->click();
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.first().at(0).toString(), QStringLiteral("Greeting"));
    EXPECT_EQ(saved.first().at(1).toString(), QStringLiteral("body\n text")) << "trimmed, inner break kept";
    EXPECT_EQ(saved.first().at(2).value<std::optional<BoardAccentColor>>(), BoardAccentColor::yellow);
}

TEST_F(EditorDialogsTest, EditingASnippetAllowsAnEmptyNameButNotAnEmptyText)
{
    auto& dialog = show(new SnippetEditorDialog(
        SnippetEditorDialog::editSnippet(QStringLiteral("Old"), QStringLiteral("text"), BoardAccentColor::blue), &m_host));
    QSignalSpy saved(&dialog, &SnippetEditorDialog::saved);
    EXPECT_EQ(dialog.colorDraft(), BoardAccentColor::blue);
    dialog.nameField()->clear();
    dialog.saveButton()->click();
    ASSERT_EQ(saved.count(), 1);
    EXPECT_TRUE(saved.first().at(0).toString().isEmpty()) << "the owner names it after its text";

    dialog.contentEditor()->setPlainText(QStringLiteral("  "));
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    EXPECT_EQ(AccentColorPicker::afterClick(BoardAccentColor::blue, BoardAccentColor::blue), std::nullopt)
        << "the chosen colour again clears it";
}

} // namespace

namespace {

// A button's size is chosen once, when it is made: the dialogs' regular
// capsule, the notice's compact one and the add form's small one, each
// holding its whole text, each smaller than the one before.
TEST(DialogButtonTest, EachSizeHoldsItsTextAndTheSmallerSizesAreSmaller)
{
    using Look = DialogButton::Look;
    using Size = DialogButton::Size;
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
                if (look != Look::plain)
                    EXPECT_LT(hint.width(), previous.width()) << "a capsule shrinks with its size";
            }
            previous = hint;
        }
    }
    const QSize regular = DialogButton(QStringLiteral("Save"), Look::prominent).sizeHint();
    EXPECT_EQ(regular, DialogButton(QStringLiteral("Save"), Look::prominent, Size::regular).sizeHint());
}

} // namespace
