#include "picker/rows/CodeBlockView.h"

#include "app/Theme.h"
#include "picker/rows/StyledTextLabel.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorvane {

CodeBlockView::CodeBlockView(const StyledText& code, QWidget* parent)
    : QWidget(parent)
    , m_label(new StyledTextLabel(lineLimit, lineSpacing, false, this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setStyledText(code);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->addWidget(m_label);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CodeBlockView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr qreal radius = 10;
    constexpr qreal border = 0.5;
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(panel, Theme::codeBlockBackground());
    const QRectF inner = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setPen(QPen(Theme::glassSeparator(), border));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(inner, radius - border / 2, radius - border / 2);
}

} // namespace quorvane
