// Every view and editor of a user's text, given a text of megabytes in any
// shape, opens with no paragraph longer than a display line (what a layout
// pass on a key costs), takes a typed key, and hands back exactly the text
// it was given, with the key and nothing else.
#include "SettingsFixture.h"

#include "boards/panel/BoardInlineEditor.h"
#include "picker/ContentEditorDialog.h"
#include "picker/DialogTextEditor.h"
#include "picker/SnippetEditorDialog.h"
#include "picker/preview/PreviewWindow.h"
#include "picker/rows/InlineSnippetAddForm.h"
#include "platform/fake/FakeMailComposer.h"
#include "report/BugReportForm.h"
#include "settings/SnippetsTab.h"
#include "ui/BackgroundPlainText.h"
#include "ui/CutLinesTextEdit.h"
#include "ui/DisplayBreaks.h"
#include "ui/PlainTextContent.h"
#include "ui/LargeTextInsert.h"
#include "ui/PlainTextDocuments.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <functional>
#include <memory>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// The shapes a copied text comes in, made here rather than kept as files.
QString manyLines()
{
    // 5.5 MB of lines of prose.
    const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog, again and again, line ");
    QString text;
    text.reserve(5'600'000);
    for (int i = 0; text.size() < 5'500'000; ++i)
        text += line + QString::number(i) + QLatin1Char('\n');
    return text;
}

QString minifiedJson()
{
    // 1.26 MB of JSON on one line.
    QString text = QStringLiteral("[");
    text.reserve(1'270'000);
    for (int i = 0; text.size() < 1'260'000; ++i)
        text += QStringLiteral("{\"id\":%1,\"name\":\"item %1\",\"tags\":[\"a\",\"b\"],\"ok\":true},").arg(i);
    text += QStringLiteral("{}]");
    return text;
}

QString oneWord()
{
    // 5 MB of one line without a blank or a comma.
    QString text;
    text.reserve(5'000'000);
    for (int i = 0; i < 5'000'000; ++i)
        text.append(QChar(char16_t(u'a' + i % 26)));
    return text;
}

// One view or editor, opened on a text.
struct Opened {
    std::shared_ptr<QWidget> owner;
    QPlainTextEdit* editor = nullptr;
    // The text as the view or editor would save or paste it.
    std::function<QString()> text;
};

// Puts a text in as the user would paste it.
void paste(QPlainTextEdit* editor, const QString& text)
{
    QApplication::clipboard()->setText(text);
    editor->paste();
}

bool loading(QPlainTextEdit* editor)
{
    return BackgroundPlainText::isLoading(editor) || PlainTextDocuments::isLoading(*editor)
           || LargeTextInsert::isUnderWay(editor);
}

class LongTextViews : public SettingsFixture {
protected:
    struct View {
        const char* name;
        bool editable;
        std::function<Opened(const QString&)> open;
    };

    std::vector<View> views()
    {
        return {
            {"preview", false,
             [](const QString& text) {
                 auto window = std::make_shared<PreviewWindow>();
                 PreviewContent content;
                 content.kind = PreviewContent::Kind::text;
                 content.text = text;
                 window->setContent(content);
                 auto* editor = window->findChild<QPlainTextEdit*>();
                 return Opened{window, editor, [editor] { return PlainTextContent::of(editor->document()); }};
             }},
            {"content editor (Edit...)", true,
             [](const QString& text) {
                 auto dialog = std::make_shared<ContentEditorDialog>(text);
                 ContentEditorDialog* d = dialog.get();
                 return Opened{dialog, d->editor(), [d] { return d->draft(); }};
             }},
            {"Save as Snippet", true,
             [](const QString& text) {
                 auto dialog = std::make_shared<SnippetEditorDialog>(SnippetEditorDialog::saveAsSnippet(text));
                 DialogTextEditor* editor = dialog->contentEditor();
                 return Opened{dialog, editor, [editor] { return PlainTextContent::of(editor->document()); }};
             }},
            {"snippet form in the picker", true,
             [](const QString& text) {
                 auto form = std::make_shared<InlineSnippetAddForm>();
                 auto* editor = form->findChild<CutLinesTextEdit*>();
                 paste(editor, text);
                 return Opened{form, editor, [editor] { return PlainTextContent::of(editor->document()); }};
             }},
            {"snippet editor in Settings", true,
             [this](const QString& text) {
                 SnippetsTab& tab = *showWindow(SettingsTab::snippets).snippetsTab();
                 QPlainTextEdit* editor = tab.contentField();
                 editor->clear();
                 paste(editor, text);
                 return Opened{nullptr, editor, [editor] { return PlainTextContent::of(editor->document()); }};
             }},
            {"report form", true,
             [this](const QString& text) {
                 BugReportForm::Services services;
                 services.mail = &mail;
                 auto form = std::make_shared<BugReportForm>(services, [] {});
                 QPlainTextEdit* editor = form->descriptionEdit();
                 paste(editor, text);
                 return Opened{form, editor, [editor] { return PlainTextContent::asPlainText(editor->document()); }};
             }},
            {"board inline editor", true,
             [](const QString& text) {
                 auto editor = std::make_shared<BoardInlineEditor>();
                 editor->setDraft(text);
                 BoardInlineEditor* e = editor.get();
                 return Opened{editor, e, [e] { return e->draft(); }};
             }},
        };
    }

    FakeMailComposer mail;
};

TEST_F(LongTextViews, AnyShapeOpensWithBoundedLayoutTakesKeysAndComesBackExactly)
{
    const std::pair<const char*, QString> shapes[] = {
        {"5.5 MB of lines", manyLines()},
        {"1.26 MB one-line JSON", minifiedJson()},
        {"5 MB of one word", oneWord()},
    };
    for (const View& view : views()) {
        for (const auto& [shape, text] : shapes) {
            SCOPED_TRACE(std::string(view.name) + ", " + shape);
            const Opened opened = view.open(text);
            ASSERT_NE(opened.editor, nullptr);
            ASSERT_TRUE(waitUntil([&] { return !loading(opened.editor); }));
            // No paragraph the view lays out is longer than a display line.
            EXPECT_LE(DisplayBreaks::longestBlock(opened.editor->document()), DisplayBreaks::longestShownLine);
            EXPECT_TRUE(opened.text() == text) << "the text came back changed";
            if (!view.editable)
                continue;
            opened.editor->moveCursor(QTextCursor::Start);
            QTest::keyClick(opened.editor, Qt::Key_Q);
            EXPECT_LE(DisplayBreaks::longestBlock(opened.editor->document()), DisplayBreaks::longestShownLine + 1);
            EXPECT_TRUE(opened.text() == QLatin1Char('q') + text) << "the typed key did not come back alone";
        }
    }
}

} // namespace
