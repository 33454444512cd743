#include "ui/EmptyStateView.h"

#include "ui/PickerPainting.h"

#include <QPainter>

namespace quorvane {

EmptyStateView::EmptyStateView(PickerEmptyState state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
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
    const int height = std::min(heightForWidth(width()), this->height());
    const QRect column(0, (this->height() - height) / 2, width(), height);
    PickerPainting::paintEmptyState(painter, column, m_state);
}

} // namespace quorvane
