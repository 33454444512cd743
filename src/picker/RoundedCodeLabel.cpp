/*
 * Shows a RoundedCodeText as a widget: setContent() builds a new text object each time, and
 * painting wraps it at the widget's current width before drawing.
 */
#include "picker/RoundedCodeLabel.h"

#include <QPainter>

namespace quorvane {

RoundedCodeLabel::RoundedCodeLabel(int lineLimit, QWidget* parent)
    : QWidget(parent)
    , m_lineLimit(std::max(lineLimit, 1))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_NoSystemBackground);
}

RoundedCodeLabel::~RoundedCodeLabel() = default;

void RoundedCodeLabel::setContent(const InlineCodeText& content, const RoundedCodeText::Style& style)
{
    m_text = std::make_unique<RoundedCodeText>(content, style, m_lineLimit);
    // The style's fonts decide the height, so the parent layout has to ask for sizeHint() again.
    updateGeometry();
    update();
}

QSize RoundedCodeLabel::sizeHint() const
{
    return {0, m_text ? m_text->preferredHeight() : 0};
}

void RoundedCodeLabel::paintEvent(QPaintEvent*)
{
    if (!m_text)
        return;
    m_text->layout(width());
    QPainter painter(this);
    m_text->paint(painter, QPointF(0, 0));
}

} // namespace quorvane
