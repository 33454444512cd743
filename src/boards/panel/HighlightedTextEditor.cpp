#include "boards/panel/HighlightedTextEditor.h"

#include "boards/BoardDropRouter.h"
#include "boards/panel/BoardTextFilePrompt.h"
#include "ui/Theme.h"
#include "ui/PlainTextContent.h"

#include <QMimeData>
#include <QPointer>
#include <QTextBlock>
#include <QTimer>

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

} // namespace

HighlightedTextEditor::HighlightedTextEditor(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setFont(Theme::font(14));
    setFrameShape(QFrame::NoFrame);
    setUndoRedoEnabled(true);
    // Tab and Shift+Tab lead on to the dialog's choices and buttons, the
    // keyboard's only way to them.
    setTabChangesFocus(true);
    setAccessibleName(QStringLiteral("Text to add"));
    document()->setDocumentMargin(10);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    applyLook();
    connect(&Theme::shared(), &Theme::appearanceChanged, this, [this] {
        applyLook();
        applyHighlights();
    });
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        applyHighlights();
        if (!m_settingText)
            Q_EMIT textEdited(text());
    });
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

void HighlightedTextEditor::setText(const QString& text)
{
    const QString normalized = PasteSplit::normalizedLineEnds(text);
    if (normalized == this->text()) {
        applyHighlights();
        return;
    }
    const int caret = textCursor().position();
    m_settingText = true;
    setPlainText(normalized);
    m_settingText = false;
    QTextCursor cursor = textCursor();
    cursor.setPosition(std::min(caret, int(this->text().size())));
    setTextCursor(cursor);
}

void HighlightedTextEditor::setSplitMode(PasteSplitMode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    applyHighlights();
}

QColor HighlightedTextEditor::bandColor(int parity)
{
    return parity == 0 ? Theme::withOpacity(Theme::primaryText(), 0.18) : Theme::withOpacity(Theme::accent(), 0.38);
}

void HighlightedTextEditor::applyHighlights()
{
    const QString text = this->text();
    const QList<PasteSplit::Range> ranges = PasteSplit::itemRanges(text, m_mode);
    m_bands.clear();
    QList<QTextEdit::ExtraSelection> selections;
    // One item shows no band: there is nothing to tell apart.
    if (ranges.size() >= 2) {
        const int length = int(text.size());
        for (int index = 0; index < ranges.size(); ++index) {
            const PasteSplit::Range& range = ranges[index];
            const int clamped = std::min(range.length, length - range.location);
            if (clamped < 1)
                continue;
            const int parity = index % 2;
            m_bands.append({{range.location, clamped}, parity});
            QTextEdit::ExtraSelection selection;
            selection.cursor = QTextCursor(document());
            selection.cursor.setPosition(range.location);
            selection.cursor.setPosition(range.location + clamped, QTextCursor::KeepAnchor);
            selection.format.setBackground(bandColor(parity));
            selections.append(selection);
        }
    }
    setExtraSelections(selections);
}

bool HighlightedTextEditor::canInsertFromMimeData(const QMimeData* source) const
{
    const ArrivingFiles files = arrivingFiles(source);
    if (!files.text.isEmpty())
        return true;
    // Refused, a dropped picture or document goes on to the panel beneath.
    if (files.others)
        return false;
    return QPlainTextEdit::canInsertFromMimeData(source);
}

void HighlightedTextEditor::insertFromMimeData(const QMimeData* source)
{
    // A text file's own words, never its address.
    if (const ArrivingFiles files = arrivingFiles(source); !files.text.isEmpty()) {
        // Read on the next turn: an alert about a file that cannot be read
        // must not keep the program the file came from waiting for the
        // drop to end.
        QPointer<HighlightedTextEditor> self(this);
        const QTextCursor at = textCursor();
        QTimer::singleShot(0, this, [self, at, paths = files.text] {
            if (self)
                self->insertFileTexts(at, paths);
        });
        return;
    }
    // Pasted text in any style arrives as plain text with line feeds.
    if (source && source->hasText()) {
        insertPlainText(PasteSplit::normalizedLineEnds(source->text()));
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void HighlightedTextEditor::insertFileTexts(QTextCursor at, const QStringList& paths)
{
    QStringList texts;
    const BoardTextFilePrompt prompt(this);
    for (const QString& path : paths)
        if (const std::optional<QString> text = prompt.read(path))
            texts.append(*text);
    if (texts.isEmpty())
        return;
    at.insertText(PasteSplit::normalizedLineEnds(texts.join(QStringLiteral("\n\n"))));
    setTextCursor(at);
}

void HighlightedTextEditor::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    Q_EMIT focusChanged(true);
}

void HighlightedTextEditor::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    Q_EMIT focusChanged(false);
}

} // namespace quorvane
