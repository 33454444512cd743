#pragma once

#include "picker/rows/ItemRowModel.h"

#include <QWidget>

namespace quorvane {

// The thin rounded stripe at the left of a merged, image or file item's
// content, with its margins: 2 above and below, 8 to its right.
class KindStripeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int stripeWidth = 3;
    static constexpr int rightMargin = 8;
    static constexpr int verticalMargin = 2;

    explicit KindStripeView(const ItemRowModel::Stripe& stripe, QWidget* parent = nullptr);

    const ItemRowModel::Stripe& stripe() const { return m_stripe; }
    QColor paintedColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ItemRowModel::Stripe m_stripe;
};

} // namespace quorvane
