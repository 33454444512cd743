#pragma once

#include "picker/PickerFooterHints.h"

#include <QWidget>

namespace quorvane {

// The hints along the bottom of the picker for the active tab: what Tab,
// the arrows, Return and the tab's own key do.
class PickerFooter : public QWidget {
    Q_OBJECT
public:
    explicit PickerFooter(QWidget* parent = nullptr);

    void setTab(PickerTab tab);
    const QList<FooterHint>& hints() const { return m_hints; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<FooterHint> m_hints;
};

} // namespace quorvane
