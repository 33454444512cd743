#pragma once

#include "picker/state/PickerTab.h"

#include <QAbstractButton>

namespace quorvane {

// One tab of the picker's header: a symbol and a label, on the accent
// colour while its tab is the active one. A screen reader meets it as a
// page tab, selected while active, and hears when that changes.
class PickerTabButton : public QAbstractButton {
    Q_OBJECT
public:
    PickerTabButton(PickerTab tab, const QString& symbol, const QString& label, QWidget* parent = nullptr);

    // `group`, which holds the tabs, is their page tab list to a screen
    // reader.
    static void makeTabList(QWidget& group);

    PickerTab tab() const { return m_tab; }
    void setActive(bool active);
    bool isActive() const { return m_active; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    PickerTab m_tab;
    QString m_symbol;
    bool m_active = false;
};

} // namespace quorvane
