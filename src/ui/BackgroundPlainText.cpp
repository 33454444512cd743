#include "ui/BackgroundPlainText.h"

#include "ui/CutLinesTextEdit.h"
#include "ui/DisplayBreaks.h"

#include <QFutureWatcher>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <utility>

namespace quorvane::BackgroundPlainText {

namespace {

constexpr const char* kLoading = "quorvaneLoadingText";

// A document made on a worker: the editor takes it, or whoever lets go of
// it last deletes it on the thread it was handed to.
struct MadeDocument {
    QTextDocument* document = nullptr;
    ~MadeDocument()
    {
        if (document)
            document->deleteLater();
    }
};

} // namespace

void set(QPlainTextEdit* editor, const QString& text, std::function<void()> shown)
{
    // A text asked for while an earlier one loads replaces it.
    for (auto* earlier : editor->findChildren<QFutureWatcher<std::shared_ptr<MadeDocument>>*>(
             QString(), Qt::FindDirectChildrenOnly))
        delete earlier;
    // Only an editor that joins cut lines back may be given them: any other
    // would read and copy a line feed at each cut.
    auto* cutting = qobject_cast<CutLinesTextEdit*>(editor);
    if (text.size() <= atOnceLimit) {
        editor->setProperty(kLoading, QVariant());
        if (cutting)
            cutting->setCutText(text);
        else
            editor->setPlainText(text);
        if (shown)
            shown();
        return;
    }
    const bool readOnly = editor->property(kLoading).isValid() ? editor->property(kLoading).toBool()
                                                               : editor->isReadOnly();
    editor->setProperty(kLoading, readOnly);
    editor->setPlainText(QString());
    editor->setReadOnly(true);

    // The editor's own settings, for the document it will take over.
    const QTextDocument* current = editor->document();
    const QFont font = current->defaultFont();
    const qreal margin = current->documentMargin();
    const QTextOption option = current->defaultTextOption();
    QThread* home = editor->thread();

    auto* watcher = new QFutureWatcher<std::shared_ptr<MadeDocument>>(editor);
    QObject::connect(watcher, &QFutureWatcherBase::finished, editor, [editor, watcher, readOnly, shown] {
        watcher->deleteLater();
        const std::shared_ptr<MadeDocument> made = watcher->result();
        if (!made || !made->document)
            return;
        QTextDocument* document = std::exchange(made->document, nullptr);
        // A child of the editor, it goes with the editor.
        document->setParent(editor);
        editor->setDocument(document);
        editor->setProperty(kLoading, QVariant());
        editor->setReadOnly(readOnly);
        editor->moveCursor(QTextCursor::Start);
        if (shown)
            shown();
    });
    const bool cut = cutting != nullptr;
    const qsizetype longest = cutting ? cutting->longestShownLine() : DisplayBreaks::longestShownLine;
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [text, font, margin, option, home, cut,
                                                                         longest] {
        auto made = std::make_shared<MadeDocument>();
        auto* document = new QTextDocument;
        document->setDocumentLayout(new QPlainTextDocumentLayout(document));
        document->setDefaultFont(font);
        document->setDocumentMargin(margin);
        document->setDefaultTextOption(option);
        document->setUndoRedoEnabled(false);
        if (cut)
            DisplayBreaks::fill(document, text, longest);
        else
            document->setPlainText(text);
        // The editor lays the document out again at its width as it takes
        // it, and that pass makes a layout for each line that has none: made
        // here, they cost the windows nothing.
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            block.layout();
        // Undo starts from the text as it was given.
        document->setUndoRedoEnabled(true);
        document->setModified(false);
        document->moveToThread(home);
        made->document = document;
        return made;
    }));
}

bool isLoading(const QPlainTextEdit* editor)
{
    return editor->property(kLoading).isValid();
}

} // namespace quorvane::BackgroundPlainText
