#include "ui/PlainTextDocuments.h"

#include "ui/CutLinesTextEdit.h"
#include "ui/DisplayBreaks.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <mutex>

namespace quorvane::PlainTextDocuments {

namespace {
// Set on an editor while it shows a text's beginning: what its read-only
// state was before.
const char* const readOnlyBefore = "quorvaneReadOnlyBeforeLoad";
// The number of the editor's latest load: an earlier one that ends later
// is not shown.
const char* const loadNumber = "quorvaneDocumentLoad";

// Where a document built on a worker goes: the editor, while it exists.
struct Destination {
    std::mutex lock;
    QPlainTextEdit* editor = nullptr; // guarded by lock
};

// A document on its way: deleted with the message when nobody takes it.
struct InTransit {
    QTextDocument* document = nullptr;
    ~InTransit() { delete document; }
};
} // namespace

Look lookOf(const QPlainTextEdit& editor)
{
    const QTextDocument* document = editor.document();
    const auto* cutting = qobject_cast<const CutLinesTextEdit*>(&editor);
    return {document->defaultFont(), document->defaultTextOption(), document->documentMargin(), cutting != nullptr,
            cutting ? cutting->longestShownLine() : DisplayBreaks::longestShownLine};
}

QTextDocument* build(const QString& text, const Look& look, QThread* owner)
{
    auto* document = new QTextDocument;
    // Set before the layout comes: each would lay the whole text out again.
    document->setDefaultFont(look.font);
    document->setDefaultTextOption(look.option);
    document->setDocumentMargin(look.margin);
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    if (look.cutLongLines)
        DisplayBreaks::fill(document, text, look.longestLine);
    else
        document->setPlainText(text);
    // The editor resets every block's layout when it takes the document,
    // and makes the ones missing: made here, that pass costs next to
    // nothing.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        block.layout();
        block.setLineCount(1);
    }
    document->moveToThread(owner);
    return document;
}

void install(QPlainTextEdit& editor, QTextDocument* document, int caret)
{
    QTextDocument* old = editor.document();
    // The editor's selections hold cursors into the old document.
    editor.setExtraSelections({});
    const bool ours = old && old->parent() == &editor;
    document->setParent(&editor);
    editor.setDocument(document);
    if (ours)
        dispose(old);
    const QVariant before = editor.property(readOnlyBefore);
    if (before.isValid()) {
        editor.setReadOnly(before.toBool());
        editor.setProperty(readOnlyBefore, QVariant());
    }
    QTextCursor cursor(document);
    cursor.setPosition(std::clamp(caret, 0, std::max(0, document->characterCount() - 1)));
    editor.setTextCursor(cursor);
}

void showBeginning(QPlainTextEdit& editor, const QString& text)
{
    qsizetype length = std::min(text.size(), beginningShown);
    if (length > 0 && length < text.size() && text.at(length - 1).isHighSurrogate())
        --length;
    install(editor, build(text.left(length), lookOf(editor), editor.thread()), 0);
    hold(editor);
}

bool isLoading(const QPlainTextEdit& editor)
{
    return editor.property(readOnlyBefore).isValid();
}

void hold(QPlainTextEdit& editor)
{
    // Until the whole text is in, nothing may be typed into a part of it.
    if (!editor.property(readOnlyBefore).isValid())
        editor.setProperty(readOnlyBefore, editor.isReadOnly());
    editor.setReadOnly(true);
}

void load(QPlainTextEdit& editor, const QString& text, const std::function<QString(const QString&)>& prepare,
          int caret)
{
    const qulonglong number = editor.property(loadNumber).toULongLong() + 1;
    editor.setProperty(loadNumber, number);
    if (text.size() <= directLimit) {
        install(editor, build(prepare(text), lookOf(editor), editor.thread()), caret);
        return;
    }
    showBeginning(editor, prepare(text.left(beginningShown + 1)));
    auto destination = std::make_shared<Destination>();
    destination->editor = &editor;
    QObject::connect(&editor, &QObject::destroyed, [destination] {
        const std::lock_guard guard(destination->lock);
        destination->editor = nullptr;
    });
    QThreadPool::globalInstance()->start([destination, text, prepare, look = lookOf(editor), number, caret] {
        auto transit = std::make_shared<InTransit>();
        transit->document = build(prepare(text), look, nullptr);
        const std::lock_guard guard(destination->lock);
        if (!destination->editor)
            return;
        QPlainTextEdit* editor = destination->editor;
        QMetaObject::invokeMethod(
            editor,
            [editor, transit, number, caret] {
                QTextDocument* document = std::exchange(transit->document, nullptr);
                document->moveToThread(QThread::currentThread());
                if (editor->property(loadNumber).toULongLong() == number)
                    install(*editor, document, caret);
                else
                    dispose(document);
            },
            Qt::QueuedConnection);
    });
}

void dispose(QTextDocument* document)
{
    if (!document)
        return;
    if (document->characterCount() <= directLimit) {
        delete document;
        return;
    }
    document->setParent(nullptr);
    document->moveToThread(nullptr);
    QThreadPool::globalInstance()->start([document] { delete document; });
}

} // namespace quorvane::PlainTextDocuments
