#include "picker/DialogTextEditor.h"

#include "ui/BackgroundPlainText.h"
#include "ui/BlankTextWatch.h"
#include "ui/LargeTextInsert.h"
#include "ui/LineFeedOnShiftReturn.h"
#include "ui/Theme.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

constexpr qreal kRadius = 6;

} // namespace

DialogTextEditor::DialogTextEditor(qreal fontSize, int padding, int minimumHeight, int maximumHeight, QWidget* parent)
    : CutLinesTextEdit(parent)
    , m_minimumHeight(minimumHeight)
    , m_maximumHeight(maximumHeight)
{
    setFrameShape(QFrame::NoFrame);
    setFont(Theme::font(fontSize));
    setTabChangesFocus(true);
    LineFeedOnShiftReturn::install(this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The inset is drawn by us; the viewport itself is see-through.
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; }"));
    setViewportMargins(padding, padding, padding, padding);
    document()->setDocumentMargin(0);

    QPalette colors = palette();
    colors.setColor(QPalette::Text, Theme::primaryText());
    colors.setColor(QPalette::PlaceholderText, Theme::metadataText());
    colors.setColor(QPalette::Highlight, Theme::accent());
    colors.setColor(QPalette::HighlightedText, Qt::white);
    setPalette(colors);

    watchDocument();
}

void DialogTextEditor::watchDocument()
{
    // The card asks for a new size as the text grows or shrinks.
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (sizeHint().height() != m_lastHint)
            updateGeometry();
    });
}

void DialogTextEditor::setText(const QString& text)
{
    const QTextDocument* before = document();
    BackgroundPlainText::set(this, text, [this, before] {
        // A long text comes in a document of its own: its size is watched
        // as the first one's was.
        if (document() != before)
            watchDocument();
        updateGeometry();
        Q_EMIT textShown();
    });
}

bool DialogTextEditor::isLoadingText() const
{
    return BackgroundPlainText::isLoading(this) || LargeTextInsert::isUnderWay(this);
}

bool DialogTextEditor::isBlank() const
{
    if (!m_blank || m_blank->parent() != document())
        m_blank = BlankTextWatch::attach(document());
    return m_blank->isBlank();
}

int DialogTextEditor::contentHeight() const
{
    // A plain-text layout counts in lines; the lines are as high as the font's.
    const qreal lines = document()->documentLayout()->documentSize().height();
    const QMargins margins = viewportMargins();
    return int(std::ceil(lines * fontMetrics().lineSpacing())) + margins.top() + margins.bottom();
}

QSize DialogTextEditor::sizeHint() const
{
    const int height = std::clamp(contentHeight(), m_minimumHeight, m_maximumHeight);
    const_cast<DialogTextEditor*>(this)->m_lastHint = height;
    return {QPlainTextEdit::sizeHint().width(), height};
}

QSize DialogTextEditor::minimumSizeHint() const
{
    // Squeezed by a short picker, it scrolls rather than pushing the card
    // out of the panel.
    const QMargins margins = viewportMargins();
    return {QPlainTextEdit::minimumSizeHint().width(),
            std::min(m_minimumHeight, fontMetrics().lineSpacing() * 2 + margins.top() + margins.bottom())};
}

void DialogTextEditor::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    // Wrapping at the new width changes how many lines there are.
    if (sizeHint().height() != height())
        updateGeometry();
}

bool DialogTextEditor::event(QEvent* event)
{
    // The inset lies under the padding as well as under the text, so it
    // is drawn on the editor itself; the text area over it is see-through.
    if (event->type() == QEvent::Paint) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath inset;
        inset.addRoundedRect(QRectF(rect()), kRadius, kRadius);
        painter.fillPath(inset, Theme::glassInputFill());
    }
    return QPlainTextEdit::event(event);
}

} // namespace quorvane
