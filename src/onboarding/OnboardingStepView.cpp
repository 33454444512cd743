/*
 * Gives the steps of a window a shared entrance and shared building blocks. A subclass builds its
 * widgets with text and inset and registers them through reveal; appear then starts the collected
 * entrance and leave finishes it at once.
 */
#include "onboarding/OnboardingStepView.h"

#include "onboarding/OnboardingFonts.h"
#include "onboarding/RevealEffect.h"
#include "ui/Theme.h"
#include "ui/ThemeColorBinding.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quorvane {

OnboardingStepView::OnboardingStepView(QWidget* parent)
    : QWidget(parent)
{
}

void OnboardingStepView::appear()
{
    m_entrance.start();
}

void OnboardingStepView::leave()
{
    m_entrance.finishNow();
}

RevealEffect* OnboardingStepView::reveal(QWidget* widget, qreal startScale, qreal startOffsetY, const Spring& spring,
                                         int pauseAfterMs, bool scaleFromTop)
{
    auto* effect = new RevealEffect({startScale, startOffsetY, scaleFromTop}, widget);
    // The widget takes ownership of the effect and can hold only one, so a second reveal on the
    // same widget would delete the effect m_entrance already has.
    widget->setGraphicsEffect(effect);
    m_entrance.add(effect, spring, pauseAfterMs);
    return effect;
}

QLabel* OnboardingStepView::text(const QString& content, qreal size, QFont::Weight weight,
                                 std::function<QColor()> color)
{
    auto* label = new QLabel(content);
    label->setFont(onboardingFont(size, weight));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    // Plain text keeps characters such as < from being read as markup.
    label->setTextFormat(Qt::PlainText);
    setTextColor(label, std::move(color));
    return label;
}

void OnboardingStepView::setTextColor(QLabel* label, std::function<QColor()> color)
{
    bindThemeColor(label, std::move(color));
}

QWidget* OnboardingStepView::inset(QWidget* widget, int margin)
{
    // The row has no parent yet and takes over the widget; the caller must put it in a layout.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(margin, 0, margin, 0);
    layout->setSpacing(0);
    layout->addWidget(widget);
    return row;
}

} // namespace quorvane
