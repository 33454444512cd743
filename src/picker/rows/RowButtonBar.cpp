/*
 * Turns a list of bar entries into a row of action buttons and dividers on a painted panel. Each
 * button's click comes out as the one signal triggered, carrying its RowButton, so a listener
 * needs no access to the button views. The kept pairs of RowButton and view serve the lookups by
 * kind and by position, while widthFor measures a throwaway bar once for each mix of buttons and
 * dividers.
 */
#include "picker/rows/RowButtonBar.h"

#include "ui/Theme.h"
#include "ui/ActionButtonView.h"
#include "picker/rows/HairlinePanel.h"
#include "ui/RowStyle.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPainter>

#include <algorithm>

namespace quorvane {

namespace {

// The line that sets remove apart from the other buttons.
class BarDivider : public QWidget {
public:
    explicit BarDivider(QWidget* parent)
        : QWidget(parent)
    {
        // 5 x 16 pixels: the line is 1 wide with 2 clear on either side, which is why paintEvent
        // fills from x = 2.
        setFixedSize(1 + 2 * 2, 16);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(2, 0, 1, height()), Theme::glassSeparator());
    }
};

} // namespace

RowButtonBar::RowButtonBar(const QList<RowBarEntry>& entries, QWidget* parent)
    : QWidget(parent)
    , m_entries(entries)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
    for (const RowBarEntry& entry : entries) {
        if (entry.isDivider()) {
            layout->addWidget(new BarDivider(this), 0, Qt::AlignVCenter);
            continue;
        }
        const RowBarButton& spec = *entry.button;
        auto* button = new ActionButtonView(spec.icon, RowStyle::color(spec.color), spec.rotation, 12,
                                            spec.destructive, this);
        button->setToolTip(spec.toolTip);
        if (spec.tinted)
            button->setBaseFill(Theme::withOpacity(Theme::accent(), 0.15));
        // Copied for the lambda, which outlives the loop's reference into `entries`.
        const RowButton which = spec.button;
        connect(button, &ActionButtonView::clicked, this, [this, which] { Q_EMIT triggered(which); });
        m_buttons.append({which, button});
        layout->addWidget(button, 0, Qt::AlignVCenter);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

int RowButtonBar::widthFor(const QList<RowBarEntry>& entries)
{
    // Every button is as wide as the next, every divider too: the width
    // follows from how many of each there are.
    const auto dividers = int(std::count_if(entries.begin(), entries.end(), [](const RowBarEntry& e) { return e.isDivider(); }));
    // Four buttons and a divider give the key (4, 1).
    const QPair<int, int> key(int(entries.size()) - dividers, dividers);
    static QHash<QPair<int, int>, int> widths;
    if (const auto known = widths.constFind(key); known != widths.constEnd())
        return *known;
    // A parentless bar, never shown and gone at the end of the statement; its layout yields the
    // width.
    const int width = RowButtonBar(entries).sizeHint().width();
    widths.insert(key, width);
    return width;
}

ActionButtonView* RowButtonBar::button(RowButton button) const
{
    for (const auto& [which, view] : m_buttons)
        if (which == button)
            return view;
    return nullptr;
}

// The buttons are direct children, so their geometry is in the bar's own coordinates. A point on
// the margin, in the 2-pixel gaps or on the divider yields nothing.
std::optional<RowButton> RowButtonBar::buttonAt(const QPoint& pos) const
{
    for (const auto& [which, view] : m_buttons)
        if (view->geometry().contains(pos))
            return which;
    return std::nullopt;
}

void RowButtonBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    HairlinePanel::paint(painter, QRectF(rect()), 10, Theme::glassActionContainer(), Theme::glassSeparator());
}

} // namespace quorvane
