#pragma once

#include "boards/PasteSplit.h"
#include "ui/CutLinesTextEdit.h"
#include "ui/PlainTextContent.h"

#include <QHash>

#include <functional>
#include <memory>

namespace quorvane {

class SplitTextWorker;

// The multi-line editor of the board's text dialogs. It tints the parts of
// its text that will become separate items under the split mode, in bands
// of two alternating colours, and counts the items each mode makes; both
// follow every change. Text arriving in it (set, pasted or dropped) has its
// line ends made line feeds, so the bands and the items always agree.
// Text files dropped or pasted in are read as the panel reads a text file
// dropped on it and handed to the dialog (fileTextDropped); other files are
// refused here and left to the panel, which takes them as items.
//
// A large text costs the GUI thread nothing that grows with it: it is put
// in as a document built on a worker (its beginning shows meanwhile, read
// only), the bands and counts are worked out on the worker from a copy
// that follows the user's changes, and only the bands in view are drawn.
// Small texts are handled at once, as they stand.
//
// Its long lines are shown cut for display as in every editor of a text
// (see CutLinesTextEdit), so that one line of megabytes costs no more to
// show and type in than many lines. The cuts are no part of the text, of
// its items, nor of the lines the split modes see; the bands are placed in
// the document, where the cuts take their room.
class HighlightedTextEditor : public CutLinesTextEdit {
    Q_OBJECT
public:
    explicit HighlightedTextEditor(QWidget* parent = nullptr);
    ~HighlightedTextEditor() override;

    // Told when a text given to setText() or appendAfterBlankLine() is in:
    // whether the part given has a "## " line. At once for a small text.
    using Loaded = std::function<void(bool hasHeader)>;

    // Replaces the text, keeping the caret where it was when that still lies
    // inside the new text, else at its end.
    void setText(const QString& text, Loaded loaded = {});
    // Adds a text as a dropped file joins it: after the text without its
    // trailing line feeds and one blank line; the caret at the end.
    void appendAfterBlankLine(const QString& text, Loaded loaded = {});

    // The whole text. For a large text this waits for the worker and copies
    // it: the dialogs use counts() and the asynchronous forms below.
    QString text() const;
    // The text, or the items it makes in `mode`, as it stands now; at once
    // for a small text, else once the worker has it.
    void withText(std::function<void(const QString&)> then);
    void withContents(PasteSplitMode mode, std::function<void(const QStringList&)> then);

    // Holds no text (nor is one on its way).
    bool isEmpty() const;
    // A large text is being put in.
    bool isLoading() const;

    void setSplitMode(PasteSplitMode mode);
    PasteSplitMode splitMode() const { return m_mode; }

    // The counts of the text, and whether they (and the bands) are those of
    // the text as it stands: a large text's are worked out a moment later.
    PasteSplit::Counts counts() const { return m_counts; }
    bool isAnalysisCurrent() const { return m_analysisCurrent; }

    // The tinted ranges with their band index (0 even, 1 odd), all of them,
    // in the document's places (a display cut takes one); only those in
    // view are drawn.
    struct Band {
        PasteSplit::Range range;
        int parity = 0;
    };
    QList<Band> bands() const;
    static QColor bandColor(int parity);

Q_SIGNALS:
    // The counts (and bands) changed, or became current again.
    void analysisChanged();
    void focusChanged(bool focused);
    // A text file was dropped or pasted in: its text, for the dialog to
    // join to its own as a file dropped beside the text does.
    void fileTextDropped(const QString& text);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertArriving(const QMimeData* source) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLook();
    void textChangedHere();
    void documentChanged(int position, int removed, int added);
    void watchDocument();
    void analyseHere();
    void setAnalysis(const PasteSplit::Counts& counts, const QList<PasteSplit::Range>& ranges);
    void showBandsInView();
    void stopMirroring();
    void startMirroring();
    void startLoad(Loaded loaded);
    void installLoaded(QTextDocument* document, int caret, quint64 revision, bool hasHeader);
    void insertFileTexts(const QStringList& paths);
    // A text set or added whole is being built, the document shown a stand-in.
    bool isBuilding() const { return m_loadRevision != 0; }

    std::unique_ptr<SplitTextWorker> m_worker;
    PasteSplitMode m_mode = PasteSplitMode::single;
    PasteSplit::Counts m_counts;
    QList<PasteSplit::Range> m_ranges; // the items' ranges, in text order
    bool m_analysisCurrent = true;
    // The worker holds the text and works out its bands and counts.
    bool m_mirrored = false;
    // Each change the worker is told of; its answers name the one they
    // answer.
    quint64 m_revision = 0;
    // The text being put in, if any; its caller's wait.
    quint64 m_loadRevision = 0;
    QHash<quint64, Loaded> m_loadWaits;
    bool m_settingText = false;
};

} // namespace quorvane
