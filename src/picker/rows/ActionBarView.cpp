/*
 * Builds a line of icon buttons from a list of entries and reports a click on any of them as one
 * signal carrying that button's action. The constructor does all the building; the entries and the
 * pairs of action and button are kept for lookup afterwards, so a changed set of buttons needs a
 * new bar.
 */
#include "picker/rows/ActionBarView.h"
#include "picker/rows/HairlinePanel.h"

#include "ui/Theme.h"
#include "ui/ActionButtonView.h"
#include "ui/RowStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace quorvane {

namespace {

// The line between the tools and remove.
class BarDivider : public QWidget {
public:
    explicit BarDivider(QWidget* parent)
        : QWidget(parent)
    {
        // One pixel of line with two free on either side: 5 wide, the line at x = 2.
        setFixedSize(1 + 2 * 2, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(2, 0, 1, height()), Theme::glassSeparator());
    }
};

} // namespace

ActionBarView::ActionBarView(const QList<ItemRowModel::BarEntry>& entries, QWidget* parent)
    : QWidget(parent)
    , m_entries(entries)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
    for (const ItemRowModel::BarEntry& entry : entries) {
        if (entry.isDivider()) {
            layout->addWidget(new BarDivider(this), 0, Qt::AlignVCenter);
            continue;
        }
        // Dividers are dealt with above, before the button is read.
        const ItemRowModel::ActionButton& spec = *entry.button;
        auto* button = new ActionButtonView(spec.icon, RowStyle::color(spec.color), spec.rotation, 12,
                                            spec.destructive, this);
        button->setToolTip(spec.toolTip);
        if (spec.tinted) {
            QColor tint = Theme::accent();
            tint.setAlphaF(0.15);
            button->setBaseFill(tint);
        }
        const ItemRowModel::Action action = spec.action;
        // The action is captured by value, since the entry belongs to the caller's list and the
        // click comes later.
        connect(button, &ActionButtonView::clicked, this, [this, action] { Q_EMIT triggered(action); });
        m_buttons.append({action, button});
        layout->addWidget(button, 0, Qt::AlignVCenter);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

ActionButtonView* ActionBarView::button(ItemRowModel::Action action) const
{
    // With the same action listed twice, the first button is found.
    for (const auto& [candidate, button] : m_buttons)
        if (candidate == action)
            return button;
    return nullptr;
}

void ActionBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    HairlinePanel::paint(painter, QRectF(rect()), 10, Theme::glassActionContainer(), Theme::glassSeparator());
}

} // namespace quorvane
