/*
 * Shows a text over a thin bar and follows the theme's colours. A derived class reports through
 * the protected setProgress(), which scales its amounts to a fixed range or makes the bar busy.
 * applyLook() runs once during construction and again on each appearanceChanged.
 */
#include "ui/ProgressLine.h"

#include "ui/Theme.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {
// QProgressBar counts in int, so 64-bit amounts are scaled to this many steps.
constexpr int kSteps = 1000;
}

ProgressLine::ProgressLine(QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_bar(new QProgressBar(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 6, 12, 8);
    column->setSpacing(4);
    m_label->setFont(Theme::font(11));
    m_label->setTextFormat(Qt::PlainText);
    column->addWidget(m_label);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(4);
    m_bar->setRange(0, kSteps);
    column->addWidget(m_bar);
    applyLook();
    connect(&Theme::shared(), &Theme::appearanceChanged, this, &ProgressLine::applyLook);
}

QString ProgressLine::text() const { return m_label->text(); }

void ProgressLine::setProgress(const QString& text, std::optional<std::pair<qint64, qint64>> doneOfTotal)
{
    if (doneOfTotal && doneOfTotal->second > 0) {
        const auto [done, total] = *doneOfTotal;
        // Set each time, because a busy spell leaves the range at 0 to 0.
        m_bar->setRange(0, kSteps);
        // 3 of 8 gives step 375; a `done` beyond the total stops at the full bar.
        m_bar->setValue(int(std::clamp<qint64>(done * kSteps / total, 0, kSteps)));
    } else {
        // An empty range is how QProgressBar shows a busy state; a total of 0 ends here too, which
        // avoids dividing by it.
        m_bar->setRange(0, 0);
    }
    m_label->setText(text);
    m_bar->setAccessibleName(text);
}

void ProgressLine::applyLook()
{
    QPalette colors = m_label->palette();
    colors.setColor(QPalette::WindowText, Theme::metadataText());
    m_label->setPalette(colors);
    QPalette bar = m_bar->palette();
    bar.setColor(QPalette::Highlight, Theme::accent());
    m_bar->setPalette(bar);
}

} // namespace quorvane
