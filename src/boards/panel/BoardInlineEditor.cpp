#include "boards/panel/BoardInlineEditor.h"

#include "boards/PasteSplit.h"
#include "ui/Theme.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

#include <cmath>

namespace quorvane {

namespace {
constexpr int padX = 7;
constexpr int padY = 5;
constexpr qreal cornerRadius = 6;
} // namespace

BoardInlineEditor::BoardInlineEditor(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setFont(Theme::font(13, QFont::Medium));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabChangesFocus(true);
    setAccessibleName(QStringLiteral("Item text"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    document()->setDocumentMargin(0);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
        setFixedHeight(sizeHint().height());
    });
    applyLook();
    connect(&Theme::shared(), &Theme::appearanceChanged, this, &BoardInlineEditor::applyLook);
    setFixedHeight(sizeHint().height());
}

void BoardInlineEditor::setDraft(const QString& text)
{
    setPlainText(PasteSplit::normalizedLineEnds(text));
    moveCursor(QTextCursor::End);
}

int BoardInlineEditor::contentHeight() const
{
    const qreal lineHeight = QFontMetricsF(font()).lineSpacing();
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = std::clamp(lines, 1, maxLines);
    return int(std::ceil(lines * lineHeight));
}

QSize BoardInlineEditor::sizeHint() const
{
    return {200, contentHeight() + 2 * padY + 2};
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
    QPlainTextEdit::keyPressEvent(event);
}

void BoardInlineEditor::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    // A menu or a tooltip taking the keyboard for a moment is not leaving.
    if (event->reason() != Qt::PopupFocusReason)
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

void BoardInlineEditor::insertFromMimeData(const QMimeData* source)
{
    if (source && source->hasText()) {
        insertPlainText(PasteSplit::normalizedLineEnds(source->text()));
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

} // namespace quorvane
