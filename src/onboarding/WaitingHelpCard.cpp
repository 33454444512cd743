/*
 * Shows a wrapped, centred text on a rounded glass card. The label takes its colour through the
 * step view's helper, while the card's fill and outline are read from Theme at each paint.
 */
#include "onboarding/WaitingHelpCard.h"

#include "onboarding/OnboardingFonts.h"
#include "onboarding/OnboardingStepView.h"
#include "ui/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorvane {

WaitingHelpCard::WaitingHelpCard(QWidget* parent)
    : QWidget(parent), m_label(new QLabel)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    m_label->setFont(onboardingFont(12));
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    OnboardingStepView::setTextColor(m_label, &Theme::subtleText);
    layout->addWidget(m_label);
    // The overload is named because update() has several, and the signal needs the one without
    // arguments.
    connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void WaitingHelpCard::setText(const QString& text)
{
    m_label->setText(text);
    // The card itself carries the text for screen readers, so both are set together.
    setAccessibleName(text);
}

QString WaitingHelpCard::text() const
{
    return m_label->text();
}

void WaitingHelpCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, the 1 pixel outline covers whole pixels and stays inside the widget.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, 14, 14);
    painter.fillPath(shape, Theme::glassCardFill());
    painter.setPen(QPen(Theme::glassSeparator(), 1));
    painter.drawPath(shape);
}

} // namespace quorvane
