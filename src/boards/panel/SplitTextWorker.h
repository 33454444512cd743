#pragma once

#include "boards/PasteSplit.h"
#include "ui/PlainTextDocuments.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTextDocument;

namespace quorvane {

// The split editor's work on a large text, done off the GUI thread: it
// keeps its own copy of the editor's text, follows the editor's changes
// in the order they were made, and from that copy builds the documents of
// texts put in whole, tells the items each split mode makes (the bands
// and the counts), and hands out the text or its items for a commit.
//
// The copy is the editor's document as CutText has it, display cuts and
// all, so that places are the document's: the changes it is told of, the
// places of its answers' bands and carets. The text and the items it
// hands out are the text's own, without the cuts.
//
// Every request is queued; one worker of the shared pool works through the
// queue, so the answers come in the order of the requests. They arrive on
// the GUI thread through `receiver`, and none arrives once the worker is
// gone.
class SplitTextWorker {
public:
    // The bands (in document places) and counts of the text at
    // `revision`, for `mode`.
    struct Analysis {
        quint64 revision = 0;
        PasteSplitMode mode = PasteSplitMode::single;
        PasteSplit::Counts counts;
        QList<PasteSplit::Range> ranges;
    };
    // A text put in whole: the document that shows the editor's text at
    // `revision`, the caret's place in it, and whether the part put in has
    // a "## " line. The receiver owns the document.
    struct Loaded {
        quint64 revision = 0;
        QTextDocument* document = nullptr;
        int caret = 0;
        bool hasHeader = false;
    };

    SplitTextWorker(QObject* receiver, std::function<void(const Analysis&)> analysed,
                    std::function<void(const Loaded&)> loaded);
    ~SplitTextWorker();
    SplitTextWorker(const SplitTextWorker&) = delete;
    SplitTextWorker& operator=(const SplitTextWorker&) = delete;

    // With `build`, the text becomes `text` (line ends made line feeds) and
    // a document of it comes back, its long lines cut when the look says
    // so (the caret at `caret`, clamped). Without, `text` is the editor's
    // document as it stands, as CutText reads it.
    void replace(quint64 revision, const QString& text, bool build, int caret,
                 const PlainTextDocuments::Look& look);
    // `added` joins the text after a blank line; a document comes back with
    // the caret at the end.
    void append(quint64 revision, const QString& added, const PlainTextDocuments::Look& look);
    // The user's own change in the editor (as its document reports it,
    // `added` read by CutText), followed without a document.
    void edit(quint64 revision, int position, int removed, const QString& added);
    void setMode(PasteSplitMode mode);

    // The text as it stands after the requests before this one.
    void text(std::function<void(const QString&)> then);
    // The same, waited for: blocks the caller until the worker is there.
    QString waitForText();
    // The items the text makes in `mode`, as it stands then.
    void contents(PasteSplitMode mode, std::function<void(const QStringList&)> then);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace quorvane
