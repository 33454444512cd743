#pragma once

#include <QString>
#include <QWidget>

namespace quorvane {

// The preview of an item that is one web address: the address on one line,
// which turns accent-coloured and underlined while the row is active.
class LinkLineView : public QWidget {
    Q_OBJECT
public:
    explicit LinkLineView(const QString& text, QWidget* parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return m_active; }
    QString text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    bool m_active = false;
};

} // namespace quorvane
