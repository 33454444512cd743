#include "boards/panel/BoardInlineEditor.h"

#include "boards/PasteSplit.h"
#include "boards/panel/BoardPanelControls.h"
#include "boards/panel/FocusableBoardPanel.h"
#include "ui/LargeTextInsert.h"
#include "ui/LineFeedOnShiftReturn.h"
#include "ui/PlainTextDocuments.h"
#include "ui/Theme.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane {

namespace {
constexpr int padX = 7;
constexpr int padY = 5;
constexpr qreal cornerRadius = 6;

// The first `limit` characters of `block`, read without the rest: on each
// keystroke, and one paragraph may be all of a long text.
QString blockStart(const QTextBlock& block, int limit)
{
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + std::min(block.length() - 1, limit), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

} // namespace

BoardInlineEditor::BoardInlineEditor(QWidget* parent)
    : CutLinesTextEdit(parent)
{
    setFont(Theme::font(13, QFont::Medium));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    LineFeedOnShiftReturn::install(this);
    setAccessibleName(QStringLiteral("Item text"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    document()->setDocumentMargin(0);
    // The editor's own signal: it follows the document a large text brings.
    connect(this, &QPlainTextEdit::textChanged, this, &BoardInlineEditor::fitHeight);
    applyLook();
    connect(&Theme::shared(), &Theme::appearanceChanged, this, &BoardInlineEditor::applyLook);
    fitHeight();
}

void BoardInlineEditor::setDraft(const QString& text)
{
    // A text of megabytes is built off the GUI thread, its beginning shown
    // meanwhile; the caret ends at the end.
    PlainTextDocuments::load(*this, text, [](const QString& part) { return PasteSplit::normalizedLineEnds(part); },
                             std::numeric_limits<int>::max());
}

bool BoardInlineEditor::isLoading() const
{
    return PlainTextDocuments::isLoading(*this) || LargeTextInsert::isUnderWay(this);
}

BoardInlineEditor::~BoardInlineEditor()
{
    // A large text goes on a worker rather than with the editor.
    QTextDocument* shown = document();
    if (shown->parent() == this && shown->characterCount() > PlainTextDocuments::directLimit) {
        disconnect(this, nullptr, this, nullptr);
        setDocument(nullptr);
        PlainTextDocuments::dispose(shown);
    }
}

BoardInlineEditor::Measure BoardInlineEditor::measure() const
{
    // Laid out here, at the width the text wraps at: the editor lays out
    // only the lines it shows, and forgets them all whenever its width
    // changes (which left it one line high on a wrapped text).
    const QScrollBar* bar = verticalScrollBar();
    const qreal width = viewport()->width() + (bar->isVisible() ? bar->width() : 0) - 2 * document()->documentMargin();
    // A line holds no more characters than it has pixels.
    const int longest = maxLines * std::max(1, int(width));
    const QTextOption option = document()->defaultTextOption();
    qreal height = 0;
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid() && lines < maxLines; block = block.next()) {
        QTextLayout layout(blockStart(block, longest), font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid() && lines < maxLines; line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(std::max<qreal>(1, width));
            height += line.height();
            ++lines;
        }
        layout.endLayout();
    }
    return {lines, int(std::ceil(std::max(height, QFontMetricsF(font()).lineSpacing())))};
}

void BoardInlineEditor::fitHeight()
{
    const Measure now = measure();
    // A scroll bar only once the lines no longer fit: one shown for a
    // moment would narrow the text, wrap it once more and stay.
    setVerticalScrollBarPolicy(now.lines >= maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setFixedHeight(now.height + 2 * padY + 2);
}

void BoardInlineEditor::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    // After the resize is done: the viewport takes its new size after this.
    if (event->size().width() != event->oldSize().width())
        QMetaObject::invokeMethod(this, &BoardInlineEditor::fitHeight, Qt::QueuedConnection);
}

QSize BoardInlineEditor::sizeHint() const
{
    return {200, measure().height + 2 * padY + 2};
}

void BoardInlineEditor::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
        event->accept();
        Q_EMIT submitted();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        Q_EMIT cancelled();
        return;
    }
    CutLinesTextEdit::keyPressEvent(event);
}

void BoardInlineEditor::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    // A menu or a tooltip taking the keyboard for a moment is not leaving.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    // Nor is another window of ours taking it over the panel (the picker,
    // whose pick comes back here): the field is left once the panel gives
    // the keyboard up, as it does when the user has gone to another program.
    if (FocusableBoardPanel* panel = boardPanelOf(this);
        event->reason() == Qt::ActiveWindowFocusReason && panel && panel->holdsKeyboard()) {
        connect(panel, &FocusableBoardPanel::keyboardLetGo, this, [this] {
            if (!hasFocus())
                Q_EMIT focusLost();
        }, Qt::SingleShotConnection);
        return;
    }
    Q_EMIT focusLost();
}

void BoardInlineEditor::applyLook()
{
    const auto rgba = [](const QColor& c) {
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
    };
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3;"
                                 " border-radius: %4px; padding: %5px %6px; }")
                      .arg(rgba(Theme::glassInputFill()), rgba(Theme::primaryText()),
                           rgba(Theme::withOpacity(Theme::accent(), 0.55)))
                      .arg(int(cornerRadius))
                      .arg(padY - 1)
                      .arg(padX - 1));
}

void BoardInlineEditor::insertArriving(const QMimeData* source)
{
    if (source && source->hasText() && !isReadOnly()) {
        insertCutText(PasteSplit::normalizedLineEnds(source->text()));
        return;
    }
    CutLinesTextEdit::insertArriving(source);
}

} // namespace quorvane
