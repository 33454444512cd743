#include "boards/panel/HighlightedTextEditor.h"

#include "boards/BoardDropRouter.h"
#include "boards/BoardTextFile.h"
#include "boards/panel/BoardTextFilePrompt.h"
#include "boards/panel/CutText.h"
#include "boards/panel/SplitTextWorker.h"
#include "ui/DisplayBreaks.h"
#include "ui/LargeTextInsert.h"
#include "ui/LineFeedOnShiftReturn.h"
#include "ui/PlainTextDocuments.h"
#include "ui/Theme.h"
#include "ui/PlainTextContent.h"

#include <QMetaMethod>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>

namespace quorvane {

namespace {

// The files on this computer that arrive with mime data. `text` holds
// their paths when every one is a text file the board reads; `others`
// tells that some are not.
struct ArrivingFiles {
    QStringList text;
    bool others = false;
};

ArrivingFiles arrivingFiles(const QMimeData* source)
{
    ArrivingFiles files;
    if (!source || !source->hasUrls())
        return files;
    bool local = false;
    for (const QUrl& url : source->urls()) {
        local = local || url.isLocalFile();
        const BoardDrop drop = BoardDropRouter::route(url);
        if (drop.kind == BoardDrop::Kind::addText)
            files.text.append(drop.path);
        else
            files.others = true;
    }
    // Addresses of the web are words like any other.
    if (!local)
        return {};
    if (files.others)
        files.text.clear();
    return files;
}

// Rows of text in view are at most this many blocks: more only with lines
// of nothing in a very tall editor.
constexpr int blocksInViewAtMost = 1000;

} // namespace

HighlightedTextEditor::HighlightedTextEditor(QWidget* parent)
    : CutLinesTextEdit(parent)
{
    setFont(Theme::font(14));
    setFrameShape(QFrame::NoFrame);
    setUndoRedoEnabled(true);
    // Tab and Shift+Tab lead on to the dialog's choices and buttons, the
    // keyboard's only way to them.
    setTabChangesFocus(true);
    LineFeedOnShiftReturn::install(this);
    setAccessibleName(QStringLiteral("Text to add"));
    document()->setDocumentMargin(10);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    applyLook();
    m_worker = std::make_unique<SplitTextWorker>(
        this,
        [this](const SplitTextWorker::Analysis& analysis) {
            // An answer about a text changed since, or a mode left: the
            // answer to the change comes next.
            if (!m_mirrored || isBuilding() || analysis.revision != m_revision || analysis.mode != m_mode)
                return;
            setAnalysis(analysis.counts, analysis.ranges);
        },
        [this](const SplitTextWorker::Loaded& loaded) {
            installLoaded(loaded.document, loaded.caret, loaded.revision, loaded.hasHeader);
        });
    connect(&Theme::shared(), &Theme::appearanceChanged, this, [this] {
        applyLook();
        showBandsInView();
    });
    connect(this, &QPlainTextEdit::textChanged, this, &HighlightedTextEditor::textChangedHere);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &HighlightedTextEditor::showBandsInView);
    watchDocument();
}

HighlightedTextEditor::~HighlightedTextEditor()
{
    // No answer comes after this, nor does the editor hear itself go.
    disconnect(this, nullptr, this, nullptr);
    m_worker.reset();
    // A large text goes on a worker rather than with the editor.
    QTextDocument* shown = document();
    if (shown->parent() == this && shown->characterCount() > PlainTextDocuments::directLimit) {
        setExtraSelections({});
        shown->disconnect(this);
        setDocument(nullptr);
        PlainTextDocuments::dispose(shown);
    }
}

void HighlightedTextEditor::applyLook()
{
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, Theme::primaryText());
    setPalette(colors);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; }"));
}

void HighlightedTextEditor::watchDocument()
{
    connect(document(), &QTextDocument::contentsChange, this, &HighlightedTextEditor::documentChanged,
            Qt::UniqueConnection);
}

// --- Putting text in -------------------------------------------------------------

void HighlightedTextEditor::setText(const QString& text, Loaded loaded)
{
    const int caret = textCursor().position();
    if (text.size() > PlainTextDocuments::directLimit) {
        m_ranges.clear();
        document()->disconnect(this);
        PlainTextDocuments::showBeginning(*this,
                                          PasteSplit::normalizedLineEnds(text.left(PlainTextDocuments::beginningShown + 1)));
        watchDocument();
        m_mirrored = true;
        m_worker->setMode(m_mode);
        m_worker->replace(++m_revision, text, true, caret, PlainTextDocuments::lookOf(*this));
        startLoad(std::move(loaded));
        return;
    }

    const QString normalized = PasteSplit::normalizedLineEnds(text);
    // A text on its way is not wanted any more, nor is its caller told.
    const bool replacesLarge = isBuilding() || document()->characterCount() > PlainTextDocuments::directLimit;
    m_loadRevision = 0;
    m_loadWaits.clear();
    if (m_mirrored)
        stopMirroring();
    m_settingText = true;
    if (replacesLarge) {
        // The large document goes on a worker instead of being emptied here.
        document()->disconnect(this);
        PlainTextDocuments::install(*this, PlainTextDocuments::build(normalized, PlainTextDocuments::lookOf(*this), thread()),
                                    caret);
        watchDocument();
    } else if (normalized != PlainTextContent::of(document())) {
        setCutText(normalized);
        QTextCursor cursor = textCursor();
        cursor.setPosition(std::min(caret, document()->characterCount() - 1));
        setTextCursor(cursor);
    }
    m_settingText = false;
    analyseHere();
    if (loaded)
        loaded(BoardTextFile::hasHeaderLine(normalized));
}

void HighlightedTextEditor::appendAfterBlankLine(const QString& text, Loaded loaded)
{
    const qsizetype length = document()->characterCount() - 1;
    if (!m_mirrored && !isBuilding() && length + text.size() + 2 <= PlainTextDocuments::directLimit) {
        const QString added = PasteSplit::normalizedLineEnds(text);
        setText(PasteSplit::joinedAfterBlankLine(PlainTextContent::of(document()), added));
        if (loaded)
            loaded(BoardTextFile::hasHeaderLine(added));
        return;
    }
    if (!m_mirrored)
        startMirroring();
    PlainTextDocuments::hold(*this);
    m_worker->append(++m_revision, text, PlainTextDocuments::lookOf(*this));
    startLoad(std::move(loaded));
}

bool HighlightedTextEditor::isLoading() const
{
    return isBuilding() || LargeTextInsert::isUnderWay(this);
}

void HighlightedTextEditor::startLoad(Loaded loaded)
{
    m_loadRevision = m_revision;
    if (loaded)
        m_loadWaits.insert(m_revision, std::move(loaded));
    m_analysisCurrent = false;
    showBandsInView();
    Q_EMIT analysisChanged();
}

void HighlightedTextEditor::installLoaded(QTextDocument* built, int caret, quint64 revision, bool hasHeader)
{
    const Loaded wait = m_loadWaits.take(revision);
    if (revision != m_loadRevision || !built) {
        // Overtaken by a later text.
        PlainTextDocuments::dispose(built);
    } else {
        m_loadRevision = 0;
        document()->disconnect(this);
        PlainTextDocuments::install(*this, built, caret);
        watchDocument();
        ensureCursorVisible();
    }
    if (wait)
        wait(hasHeader);
}

// --- Following the text ----------------------------------------------------------

void HighlightedTextEditor::startMirroring()
{
    m_mirrored = true;
    m_worker->setMode(m_mode);
    m_worker->replace(++m_revision, CutText::of(document()), false, 0, PlainTextDocuments::lookOf(*this));
    m_analysisCurrent = false;
}

void HighlightedTextEditor::stopMirroring()
{
    m_mirrored = false;
    // The worker's copy goes.
    m_worker->replace(++m_revision, QString(), false, 0, PlainTextDocuments::lookOf(*this));
}

void HighlightedTextEditor::documentChanged(int position, int removed, int added)
{
    if (!m_mirrored || isBuilding())
        return;
    // A paragraph marked as continuing, or no longer, changes what the
    // paragraph end before it is (a cut or a line end), one place before
    // the change reported: that place goes along.
    if (position > 0) {
        --position;
        ++removed;
        ++added;
    }
    // Only what changed crosses to the worker, whatever the text's size.
    m_worker->edit(++m_revision, position, removed, CutText::of(document(), position, position + added));
}

void HighlightedTextEditor::textChangedHere()
{
    if (m_settingText || isBuilding())
        return;
    const qsizetype length = document()->characterCount() - 1;
    // The line between the two ways is crossed with room either side, so
    // that typing at it does not go back and forth.
    if (!m_mirrored && length > PlainTextDocuments::directLimit)
        startMirroring();
    else if (m_mirrored && length < PlainTextDocuments::directLimit / 2)
        stopMirroring();
    if (!m_mirrored) {
        analyseHere();
        return;
    }
    m_analysisCurrent = false;
    Q_EMIT analysisChanged();
}

void HighlightedTextEditor::analyseHere()
{
    if (!DisplayBreaks::hasCuts(document())) {
        const QString text = PlainTextContent::of(document());
        setAnalysis(PasteSplit::counts(text), PasteSplit::itemRanges(text, m_mode));
        return;
    }
    const QString shown = CutText::of(document());
    const QString text = CutText::joined(shown);
    setAnalysis(PasteSplit::counts(text), CutText::shownRanges(shown, PasteSplit::itemRanges(text, m_mode)));
}

void HighlightedTextEditor::setAnalysis(const PasteSplit::Counts& counts, const QList<PasteSplit::Range>& ranges)
{
    m_counts = counts;
    m_ranges = ranges;
    m_analysisCurrent = true;
    showBandsInView();
    Q_EMIT analysisChanged();
}

// --- Reading the text --------------------------------------------------------------

QString HighlightedTextEditor::text() const
{
    if (!m_mirrored)
        return PlainTextContent::of(document());
    return m_worker->waitForText();
}

void HighlightedTextEditor::withText(std::function<void(const QString&)> then)
{
    if (!m_mirrored) {
        then(PlainTextContent::of(document()));
        return;
    }
    m_worker->text(std::move(then));
}

void HighlightedTextEditor::withContents(PasteSplitMode mode, std::function<void(const QStringList&)> then)
{
    if (!m_mirrored) {
        then(PasteSplit::contents(PlainTextContent::of(document()), mode));
        return;
    }
    m_worker->contents(mode, std::move(then));
}

bool HighlightedTextEditor::isEmpty() const
{
    return !isLoading() && document()->isEmpty();
}

// --- Split mode and bands ----------------------------------------------------------

void HighlightedTextEditor::setSplitMode(PasteSplitMode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    if (!m_mirrored) {
        analyseHere();
        return;
    }
    m_worker->setMode(mode);
    // The bands of another mode would show items that will not be made.
    m_ranges.clear();
    m_analysisCurrent = false;
    showBandsInView();
    Q_EMIT analysisChanged();
}

QColor HighlightedTextEditor::bandColor(int parity)
{
    return parity == 0 ? Theme::withOpacity(Theme::primaryText(), 0.18) : Theme::withOpacity(Theme::accent(), 0.38);
}

QList<HighlightedTextEditor::Band> HighlightedTextEditor::bands() const
{
    QList<Band> bands;
    // One item shows no band: there is nothing to tell apart.
    if (m_ranges.size() < 2)
        return bands;
    const int length = document()->characterCount() - 1;
    for (int index = 0; index < m_ranges.size(); ++index) {
        const PasteSplit::Range& range = m_ranges.at(index);
        const int clamped = std::min(range.length, length - range.location);
        if (clamped >= 1)
            bands.append({{range.location, clamped}, index % 2});
    }
    return bands;
}

void HighlightedTextEditor::showBandsInView()
{
    // The text being replaced scrolls the view from within the document's
    // clearing, which then still counts on the bands' cursors: freed here,
    // they would be written to once gone. The new text's bands follow.
    if (m_settingText)
        return;
    QList<QTextEdit::ExtraSelection> selections;
    const QTextBlock first = firstVisibleBlock();
    if (m_ranges.size() >= 2 && !isBuilding() && first.isValid()) {
        // The part of the text in view, from its first block to the one
        // that reaches the bottom.
        const int from = first.position();
        int to = from;
        const QPointF offset = contentOffset();
        const qreal bottom = viewport()->height();
        QTextBlock block = first;
        for (int counted = 0; block.isValid() && counted < blocksInViewAtMost; ++counted, block = block.next()) {
            to = block.position() + block.length();
            if (blockBoundingGeometry(block).translated(offset).bottom() >= bottom)
                break;
        }
        const int length = document()->characterCount() - 1;
        // The ranges are in text order: the first that ends past the view's
        // start, then on while they start before its end.
        auto range = std::lower_bound(m_ranges.cbegin(), m_ranges.cend(), from,
                                      [](const PasteSplit::Range& r, int at) { return r.location + r.length <= at; });
        for (; range != m_ranges.cend() && range->location < to; ++range) {
            const int clamped = std::min(range->length, length - range->location);
            if (clamped < 1)
                continue;
            QTextEdit::ExtraSelection selection;
            selection.cursor = QTextCursor(document());
            selection.cursor.setPosition(range->location);
            selection.cursor.setPosition(range->location + clamped, QTextCursor::KeepAnchor);
            selection.format.setBackground(bandColor(int(range - m_ranges.cbegin()) % 2));
            selections.append(selection);
        }
    }
    setExtraSelections(selections);
}

void HighlightedTextEditor::resizeEvent(QResizeEvent* event)
{
    CutLinesTextEdit::resizeEvent(event);
    showBandsInView();
}

// --- Drops and pastes ----------------------------------------------------------------

bool HighlightedTextEditor::canInsertFromMimeData(const QMimeData* source) const
{
    const ArrivingFiles files = arrivingFiles(source);
    if (!files.text.isEmpty())
        return true;
    // Refused, a dropped picture or document goes on to the panel beneath.
    if (files.others)
        return false;
    return CutLinesTextEdit::canInsertFromMimeData(source);
}

void HighlightedTextEditor::insertArriving(const QMimeData* source)
{
    // A text file's own words, never its address.
    if (const ArrivingFiles files = arrivingFiles(source); !files.text.isEmpty()) {
        // Read on the next turn: an alert about a file that cannot be read
        // must not keep the program the file came from waiting for the
        // drop to end.
        QPointer<HighlightedTextEditor> self(this);
        QTimer::singleShot(0, this, [self, paths = files.text] {
            if (self)
                self->insertFileTexts(paths);
        });
        return;
    }
    // Pasted text in any style arrives as plain text with line feeds.
    if (source && source->hasText()) {
        insertCutText(PasteSplit::normalizedLineEnds(source->text()));
        return;
    }
    CutLinesTextEdit::insertArriving(source);
}

void HighlightedTextEditor::insertFileTexts(const QStringList& paths)
{
    const BoardTextFilePrompt prompt(this);
    const bool heard = isSignalConnected(QMetaMethod::fromSignal(&HighlightedTextEditor::fileTextDropped));
    for (const QString& path : paths) {
        const std::optional<QString> text = prompt.read(path);
        if (!text)
            continue;
        // Joined as a file dropped beside the text is, after a blank line,
        // never glued to the line it was dropped on.
        if (heard)
            Q_EMIT fileTextDropped(*text);
        else
            appendAfterBlankLine(*text);
    }
}

void HighlightedTextEditor::focusInEvent(QFocusEvent* event)
{
    CutLinesTextEdit::focusInEvent(event);
    Q_EMIT focusChanged(true);
}

void HighlightedTextEditor::focusOutEvent(QFocusEvent* event)
{
    CutLinesTextEdit::focusOutEvent(event);
    Q_EMIT focusChanged(false);
}

} // namespace quorvane
