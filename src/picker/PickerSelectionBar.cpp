#include "picker/PickerSelectionBar.h"

#include "ui/Theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>

namespace quorvane {

namespace {

QFont countFont()
{
    return Theme::font(14, QFont::Bold);
}

QFont wordFont()
{
    return Theme::font(11, QFont::Medium);
}

// "3 selected": the number large in the accent colour, the word quiet.
class SelectionCount : public QWidget {
public:
    explicit SelectionCount(PickerSelectionBar* bar) : QWidget(bar), m_bar(bar)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics number(countFont());
        const QFontMetrics word(wordFont());
        return {number.horizontalAdvance(QString::number(m_bar->count())) + 4
                    + word.horizontalAdvance(QStringLiteral("selected")),
                number.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QString number = QString::number(m_bar->count());
        const QFontMetrics numberMetrics(countFont());
        painter.setFont(countFont());
        painter.setPen(Theme::accent());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, number);
        painter.setFont(wordFont());
        painter.setPen(Theme::subtleText());
        painter.drawText(rect().adjusted(numberMetrics.horizontalAdvance(number) + 4, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("selected"));
    }

private:
    PickerSelectionBar* m_bar;
};

} // namespace

PickerSelectionBar::PickerSelectionBar(QWidget* parent)
    : QWidget(parent)
    , m_actions(new QHBoxLayout)
    , m_countLabel(new SelectionCount(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_actions->setContentsMargins(0, 0, 0, 0);
    m_actions->setSpacing(8);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    layout->addLayout(m_actions);
    layout->addStretch(1);
    layout->addWidget(m_countLabel);
}

void PickerSelectionBar::setCount(int count)
{
    if (m_count == count)
        return;
    m_count = count;
    m_countLabel->updateGeometry();
    m_countLabel->update();
}

void PickerSelectionBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(0, 0, width(), 0.5), Theme::glassSeparator());
}

} // namespace quorvane
