/*
 * Paints a tab's empty state and gives a screen reader the same words. Measuring and painting both
 * go through PickerPainting with the one state set at construction, so the height asked for
 * belongs to what is drawn. The accessible object keeps no words of its own: it looks them up from
 * the view's state at each query.
 */
#include "ui/EmptyStateView.h"

#include "ui/AccessibleFactory.h"
#include "ui/PickerPainting.h"
#include "ui/ScrolledAway.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace quorvane {

namespace {

// The words it paints, read as the text they are: the title, then what
// follows it.
class EmptyStateAccessible : public QAccessibleWidget {
public:
    explicit EmptyStateAccessible(EmptyStateView* view) : QAccessibleWidget(view, QAccessible::StaticText) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Only adds to Qt's answer: what Qt already calls offscreen stays so.
        state.offscreen = state.offscreen || isOutOfReach(widget());
        return state;
    }

    QString text(QAccessible::Text t) const override
    {
        const EmptyStateText words = emptyStateText(static_cast<EmptyStateView*>(widget())->state());
        if (t == QAccessible::Name)
            return words.title;
        if (t == QAccessible::Description) {
            QStringList more;
            // Empty parts are left out before joining, so a missing detail or hint leaves no stray
            // space.
            for (const QString& line : {words.detail, words.hint})
                if (!line.isEmpty())
                    more.append(line);
            return more.join(QLatin1Char(' '));
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* emptyStateAccessible(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<EmptyStateView*>(object))
        return new EmptyStateAccessible(view);
    return nullptr;
}

} // namespace

EmptyStateView::EmptyStateView(PickerEmptyState state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    installAccessibleFactoryOnce(emptyStateAccessible);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_NoSystemBackground);
}

int EmptyStateView::heightForWidth(int width) const
{
    return PickerPainting::emptyStateHeight(m_state, width);
}

QSize EmptyStateView::sizeHint() const
{
    return {400, heightForWidth(400)};
}

void EmptyStateView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Capped at the widget's height, so the column's top is never negative: 200 needed in 300
    // starts at 50, in 150 at 0.
    const int height = std::min(heightForWidth(width()), this->height());
    const QRect column(0, (this->height() - height) / 2, width(), height);
    PickerPainting::paintEmptyState(painter, column, m_state);
}

} // namespace quorvane
