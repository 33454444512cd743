/*
 * Shows a styled text through one lazily built StyledTextLayout that size queries and painting
 * share. Reads go through layoutAt(), which builds the layout when it is missing and lays it out
 * again when another width is asked for. A new text or a theme change drops the layout, so the
 * next read rebuilds it with the current fonts and colours.
 */
#include "picker/rows/StyledTextLabel.h"

#include "ui/Theme.h"
#include "picker/rows/StyledTextLayout.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvane {

StyledTextLabel::StyledTextLabel(int lineLimit, qreal lineSpacing, QWidget* parent)
    : QWidget(parent)
    , m_lineLimit(lineLimit)
    , m_lineSpacing(lineSpacing)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Fonts and colours come from the theme when the text is laid out.
    connect(&Theme::shared(), &Theme::appearanceChanged, this, [this] {
        invalidate();
        update();
    });
}

StyledTextLabel::~StyledTextLabel() = default;

void StyledTextLabel::setStyledText(const StyledText& text)
{
    if (text == m_text && m_layout)
        return;
    m_text = text;
    invalidate();
    updateGeometry();
    update();
}

void StyledTextLabel::invalidate()
{
    m_layout.reset();
}

const StyledTextLayout& StyledTextLabel::layoutAt(qreal width) const
{
    if (!m_layout)
        m_layout = std::make_unique<StyledTextLayout>(m_text, m_lineLimit, m_lineSpacing);
    // A fresh layout reports width -1, which differs from a real widget width, so it is laid out
    // before its first use.
    if (m_layout->width() != width)
        m_layout->layout(width);
    return *m_layout;
}

const StyledTextLayout& StyledTextLabel::textLayout() const
{
    return layoutAt(width());
}

int StyledTextLabel::heightForWidth(int width) const
{
    // Rounded up, so a height of 33.2 gets 34 pixels and the last line is not clipped.
    return int(std::ceil(layoutAt(width).height()));
}

QSize StyledTextLabel::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 200;
    return {width, heightForWidth(width)};
}

QSize StyledTextLabel::minimumSizeHint() const
{
    return {0, heightForWidth(std::max(width(), 1))};
}

void StyledTextLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width may need another line count, so another height.
    updateGeometry();
}

void StyledTextLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    layoutAt(width()).paint(painter, QPointF(0, 0));
}

} // namespace quorvane
