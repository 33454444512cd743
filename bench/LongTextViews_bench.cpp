// The longest the GUI thread stays deaf while each view and editor of a
// text (the board's Add Text and Edit dialogs among them) opens on a text
// of megabytes and takes a typed key, for the three shapes texts come in:
// 5.5 MB of lines, a 1.26 MB one-line JSON and 5 MB of one line without a
// blank. stall_ms covers the opening (until the text is in and painted),
// key_ms a key typed at the start and painted.
// Goal: no stall over 100 ms on any row.
//
// Only interfaces the views have had all along are driven, so the same file
// measures the program before a change and after it.
#include "boards/BoardPanelState.h"
#include "boards/BoardSession.h"
#include "boards/panel/AddTextDialog.h"
#include "boards/panel/BoardEditItemDialog.h"
#include "boards/panel/BoardInlineEditor.h"
#include "boards/panel/HighlightedTextEditor.h"
#include "picker/ContentEditorDialog.h"
#include "picker/DialogTextEditor.h"
#include "picker/SnippetEditorDialog.h"
#include "picker/preview/PreviewWindow.h"
#include "picker/rows/InlineSnippetAddForm.h"
#include "platform/fake/FakeMailComposer.h"
#include "report/BugReportForm.h"
#include "ui/BackgroundPlainText.h"
#include "ui/CutLinesTextEdit.h"
#include "ui/PlainTextDocuments.h"

#include "support/OffscreenBenchMain.h"
#include "support/StallMeter.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodQueryEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

using namespace quorvane;
using quorvane::bench::StallMeter;

namespace {

// The values travel as plain integers through the benchmark arguments and are cast back with
// Shape(state.range(n)), so a registration should name the enumerators and not repeat their
// numbers.
enum Shape { lines, json, word };

// Sizes here count QString's UTF-16 units. All three texts are plain ASCII, so a unit is one
// character, and the text takes two bytes of memory for each.
QString text(Shape shape)
{
    QString out;
    switch (shape) {
    case lines:
        // The loop stops at the first line that passes 5,500,000, so the text overshoots by less
        // than one line and the reserve leaves room for that. A line is about 73 characters with a
        // five-digit number, which gives some 75,000 lines.
        out.reserve(5'600'000);
        for (int i = 0; out.size() < 5'500'000; ++i)
            out += QStringLiteral("The quick brown fox jumps over the lazy dog, again and again, line %1\n").arg(i);
        break;
    case json:
        out = QStringLiteral("[");
        out.reserve(1'270'000);
        // Both %1 markers of an object are filled by the one arg(i), so the id and the name carry
        // the same number.
        for (int i = 0; out.size() < 1'260'000; ++i)
            out += QStringLiteral("{\"id\":%1,\"name\":\"item %1\",\"tags\":[\"a\",\"b\"],\"ok\":true},").arg(i);
        // Each object above ends in a comma, so an empty object has to follow the last one to keep
        // the array valid JSON.
        out += QStringLiteral("{}]");
        break;
    case word:
        out.reserve(5'000'000);
        // The letters run a to z and start over: i = 25 gives z, i = 26 gives a again. With no
        // blank or line break anywhere, a view finds no word boundary at which to wrap.
        for (int i = 0; i < 5'000'000; ++i)
            out.append(QChar(char16_t(u'a' + i % 26)));
        break;
    }
    return out;
}

const char* shapeName(Shape shape)
{
    switch (shape) {
    case lines:
        return "5.5 MB of lines";
    case json:
        return "1.26 MB one-line JSON";
    case word:
        return "5 MB one word";
    }
    return "";
}

// The window keeps the view alive, and the editor is a plain pointer to a widget inside it, or to
// the window itself. Keep the window for as long as the editor is used.
struct Opened {
    std::shared_ptr<QWidget> window;
    QPlainTextEdit* editor = nullptr;
};

// Goes through the clipboard so that the editor's own paste handling runs, as it would for a user,
// which setting the text directly would bypass. The clipboard's earlier content is replaced.
void paste(QPlainTextEdit* editor, const QString& text)
{
    QApplication::clipboard()->setText(text);
    editor->paste();
}

// The report form takes a pointer to its composer. A function-local static outlives every form
// opened here, and one composer serves them all.
FakeMailComposer& mail()
{
    static FakeMailComposer composer;
    return composer;
}

// The panel with Add Text over it.
struct AddTextHost : QWidget {
    AddTextHost()
    {
        resize(520, 600);
        show();
    }
    // This initializer runs before the constructor's body, so the dialog already exists when the
    // panel is resized and shown. The callbacks given to it do nothing or are empty, as nothing
    // here uses what is added.
    AddTextDialog* dialog = new AddTextDialog({[](const QStringList&) {}, {}}, this);
};

// The panel with the Edit dialog over it, on a board of one item.
struct EditHost : QWidget {
    // The order matters: the session gets its item before the dialog is built on the state, and
    // the id to present is read back from the session and not from the local item. The dialog is
    // presented last, once the panel is shown.
    explicit EditHost(const QString& text)
    {
        BoardItem item;
        item.type = BoardItemType::text;
        item.content = text;
        item.label = text.left(100);
        session.setItems({item});
        dialog = new BoardEditItemDialog(state, {}, this);
        resize(520, 640);
        show();
        dialog->present(session.items().constFirst().id);
    }
    // The dialog watches the state, which goes first.
    ~EditHost() override { delete dialog; }
    // The session is declared before the state that refers to it, so it is built first and
    // destroyed after it.
    BoardSession session;
    BoardPanelState state{session};
    BoardEditItemDialog* dialog = nullptr;
};

// What a row of the benchmark needs. The open function must show the view and start its text, but
// may return before the text is in, as the caller waits for that with loading(). A view that is
// not editable gets no typed key.
struct View {
    const char* name;
    bool editable;
    std::function<Opened(const QString&)> open;
};

// The benchmarks pick a view by its position: BM_LongTextView registers 0 to 8, and
// BM_PreviewResizeAndQuery takes position 0 for the preview. Adding or moving an entry means
// changing those numbers too.
const std::vector<View>& views()
{
    static const std::vector<View> all = {
        {"preview", false,
         [](const QString& text) {
             auto window = std::make_shared<PreviewWindow>();
             PreviewContent content;
             content.kind = PreviewContent::Kind::text;
             content.text = text;
             window->resize(720, 520);
             window->show();
             window->setContent(content);
             // Looked up after the content is set, as findChild sees only the children that exist
             // at that moment.
             return Opened{window, window->findChild<QPlainTextEdit*>()};
         }},
        {"content editor", true,
         [](const QString& text) {
             auto dialog = std::make_shared<ContentEditorDialog>(text);
             dialog->resize(480, 420);
             dialog->show();
             return Opened{dialog, dialog->editor()};
         }},
        {"Save as Snippet", true,
         [](const QString& text) {
             auto dialog = std::make_shared<SnippetEditorDialog>(SnippetEditorDialog::saveAsSnippet(text));
             dialog->resize(420, 420);
             dialog->show();
             return Opened{dialog, dialog->contentEditor()};
         }},
        {"picker snippet form", true,
         [](const QString& text) {
             auto form = std::make_shared<InlineSnippetAddForm>();
             form->resize(420, 300);
             form->show();
             auto* editor = form->findChild<QPlainTextEdit*>();
             // The form opens empty and is filled after it is shown, so the measured opening
             // includes the paste.
             paste(editor, text);
             return Opened{form, editor};
         }},
        {"report form", true,
         [](const QString& text) {
             BugReportForm::Services services;
             services.mail = &mail();
             auto form = std::make_shared<BugReportForm>(services, [] {});
             form->resize(520, 600);
             form->show();
             paste(form->descriptionEdit(), text);
             return Opened{form, form->descriptionEdit()};
         }},
        {"board inline editor", true,
         [](const QString& text) {
             auto editor = std::make_shared<BoardInlineEditor>();
             editor->resize(360, 200);
             editor->show();
             editor->setDraft(text);
             // This editor is its own window, so both fields refer to the same object.
             return Opened{editor, editor.get()};
         }},
        {"Add Text, a file dropped", true,
         [](const QString& text) {
             auto host = std::make_shared<AddTextHost>();
             host->dialog->presentWithFileText(text);
             return Opened{host, host->dialog->editor()};
         }},
        {"Add Text, pasted", true,
         [](const QString& text) {
             auto host = std::make_shared<AddTextHost>();
             host->dialog->present();
             paste(host->dialog->editor(), text);
             return Opened{host, host->dialog->editor()};
         }},
        {"board item Edit dialog", true,
         [](const QString& text) {
             auto host = std::make_shared<EditHost>(text);
             // Nothing is left to do here: the host's constructor has already presented the dialog
             // on its item.
             return Opened{host, host->dialog->editor()};
         }},
    };
    return all;
}

// The views bring their text in by different means, and the callers don't know which one a view
// uses. All of them are asked, and a view counts as loading while one still says so.
bool loading(QPlainTextEdit* editor)
{
    // The split editors' text is in once its items are counted as well.
    if (auto* split = qobject_cast<HighlightedTextEditor*>(editor); split && !split->isAnalysisCurrent())
        return true;
    return BackgroundPlainText::isLoading(editor) || PlainTextDocuments::isLoading(*editor);
}

void BM_LongTextView(benchmark::State& state)
{
    const View& view = views().at(size_t(state.range(0)));
    const Shape shape = Shape(state.range(1));
    const QString content = text(shape);
    QString step;
    for (auto _ : state) {
        // Declared outside the block of the first meter, so the view survives it and can take the
        // key below. It is destroyed at the end of the iteration.
        Opened opened;
        {
            StallMeter meter;
            const StallMeter::Result r = meter.runUntil(
                [&] {
                    // The view is opened inside the measured condition, so the time its
                    // construction holds the thread counts as well. Returning false afterwards
                    // makes the condition be asked again before the text can be taken as in.
                    if (!opened.window) {
                        opened = view.open(content);
                        return false;
                    }
                    return !loading(opened.editor);
                },
                std::chrono::minutes(2));
            state.counters["stall_ms"] = r.longestMs;
            step = r.step;
            if (!r.finished)
                state.SkipWithError("the text did not come in");
        }
        if (view.editable) {
            // A meter of its own, so that the longest wait of the opening doesn't show up in
            // key_ms.
            StallMeter meter;
            bool typed = false;
            const StallMeter::Result r = meter.runUntil([&] {
                if (!typed) {
                    // A key at the very start is the demanding place: all of the text comes after
                    // the inserted character.
                    opened.editor->moveCursor(QTextCursor::Start);
                    QTest::keyClick(opened.editor, Qt::Key_Q);
                    // repaint() paints before it returns, where update() would only ask for a
                    // later paint. The key and its painting so fall into the same measured step.
                    opened.editor->viewport()->repaint();
                    typed = true;
                }
                return true;
            });
            state.counters["key_ms"] = r.longestMs;
        }
    }
    state.SetLabel(QStringLiteral("%1, %2 (longest: %3)")
                       .arg(QLatin1String(view.name), QLatin1String(shapeName(shape)), step)
                       .toStdString());
}
// Nine views times three shapes make 27 rows, each opened once. A position past the end of views()
// would throw in at().
BENCHMARK(BM_LongTextView)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8}, {lines, json, word}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The preview of a long text, once it is in: the window resized (as the
// window manager does when it places it) and asked what an input method
// asks of the focused view. Each should cost what the window shows.
void BM_PreviewResizeAndQuery(benchmark::State& state)
{
    const Shape shape = Shape(state.range(0));
    const QString content = text(shape);
    for (auto _ : state) {
        const Opened opened = views().at(0).open(content);
        StallMeter wait;
        // The loading is waited for with a separate meter, so stall_ms below covers only the
        // resizes and the query.
        if (!wait.runUntil([&] { return !loading(opened.editor); }, std::chrono::minutes(2)).finished) {
            state.SkipWithError("the text did not come in");
            break;
        }
        opened.editor->setFocus();
        StallMeter meter;
        int step = 0;
        const StallMeter::Result r = meter.runUntil([&] {
            // One action for each call, so that each is a step of its own. The preview opens at
            // 720 by 520, grows to 900 by 700 in step 0 and returns in step 1, so both calls
            // really change its size. The fourth call ends the run.
            switch (step++) {
            case 0:
                opened.window->resize(900, 700);
                return false;
            case 1:
                opened.window->resize(720, 520);
                return false;
            case 2: {
                QInputMethodQueryEvent query(Qt::ImQueryAll);
                // sendEvent() delivers at once and returns when the editor has answered, so the
                // query can live on the stack and its whole cost falls into this step.
                QCoreApplication::sendEvent(opened.editor, &query);
                return false;
            }
            default:
                return true;
            }
        });
        state.counters["stall_ms"] = r.longestMs;
        state.SetLabel(QStringLiteral("%1 (longest: %2)").arg(QLatin1String(shapeName(shape)), r.step).toStdString());
    }
}
BENCHMARK(BM_PreviewResizeAndQuery)->Arg(json)->Arg(word)->Iterations(1)->Unit(benchmark::kMillisecond);

// A paste of megabytes undone and done again, as the menu's Undo and Redo
// do it, in the plain editor, the Edit card and Add Text: each way should
// hold the GUI thread no longer than the paste did.
void BM_UndoRedoLargePaste(benchmark::State& state)
{
    // The second argument is the shape, the first the editor.
    const QString content = text(Shape(state.range(1)));
    struct Editor {
        const char* name;
        std::function<Opened()> open;
    };
    static const Editor editors[] = {
        {"plain editor",
         [] {
             auto editor = std::make_shared<CutLinesTextEdit>();
             editor->resize(480, 420);
             editor->show();
             return Opened{editor, editor.get()};
         }},
        {"Edit card",
         [] {
             auto dialog = std::make_shared<ContentEditorDialog>(QStringLiteral("ab"));
             dialog->resize(480, 420);
             dialog->show();
             return Opened{dialog, dialog->editor()};
         }},
        {"Add Text",
         [] {
             auto host = std::make_shared<AddTextHost>();
             host->dialog->present();
             return Opened{host, host->dialog->editor()};
         }},
    };
    const Editor& kind = editors[state.range(0)];
    for (auto _ : state) {
        const Opened opened = kind.open();
        QPlainTextEdit* editor = opened.editor;
        // QTextDocument also counts the closing paragraph separator: an empty document has 1
        // character, one with "ab" has 3. The counts are therefore compared with each other and
        // never with the text's length alone.
        const int before = editor->document()->characterCount();
        paste(editor, content);
        StallMeter wait;
        // A line break counts as one character in the document too, so the paste adds at least
        // content.size(). An editor that is still loading or read-only isn't taken as done, even
        // when the count is reached.
        const auto pasted = [&] { return editor->document()->characterCount() >= before + content.size() && !loading(editor) && !editor->isReadOnly(); };
        if (!wait.runUntil(pasted, std::chrono::minutes(2)).finished) {
            state.SkipWithError("the paste did not come in");
            break;
        }
        // The exact count after the paste, which the redo has to reach again.
        const int after = editor->document()->characterCount();
        StallMeter::idle();
        StallMeter undoMeter;
        editor->undo();
        // undo() is called once, so the count comes back to its start only if the whole paste is
        // undone as one step. The wait allows for an editor that goes on working after the call
        // returns.
        const StallMeter::Result undone = undoMeter.runUntil(
            [&] { return editor->document()->characterCount() == before && !editor->isReadOnly(); }, std::chrono::minutes(2));
        StallMeter::idle();
        StallMeter redoMeter;
        editor->redo();
        const StallMeter::Result redone = redoMeter.runUntil(
            [&] { return editor->document()->characterCount() == after && !editor->isReadOnly(); }, std::chrono::minutes(2));
        if (!undone.finished || !redone.finished)
            state.SkipWithError("the undo or the redo did not end");
        state.counters["undo_ms"] = undone.longestMs;
        state.counters["redo_ms"] = redone.longestMs;
        state.counters["undo_total_ms"] = undone.totalMs;
        state.counters["redo_total_ms"] = redone.totalMs;
        state.SetLabel(QStringLiteral("%1, %2 (longest: %3 / %4)")
                           .arg(QLatin1String(kind.name), QLatin1String(shapeName(Shape(state.range(1)))), undone.step, redone.step)
                           .toStdString());
    }
}
// Three editors times two shapes make six rows; the text of one long word is not run here.
BENCHMARK(BM_UndoRedoLargePaste)
    ->ArgsProduct({{0, 1, 2}, {lines, json}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Widgets need a QApplication, so the run goes through the shared helper. The tables of views
    // and editors are local statics that hold functions, so no widget is built before main.
    return quorvane::bench::runOffscreenWindows(argc, argv);
}
