#pragma once

#include <QAbstractButton>
#include <QColor>
#include <functional>

namespace quorvane {

// A board row's small round button: one symbol on a circle in the badge
// fill. Its tooltip is also its accessible name.
class BoardRowButton : public QAbstractButton {
    Q_OBJECT
public:
    BoardRowButton(const QString& symbol, qreal symbolPixels, std::function<QColor()> color,
                   QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    QString symbol() const { return m_symbol; }
    void setColor(std::function<QColor()> color);
    // Turned about its centre (the expand chevron).
    void setRotation(qreal degrees);

    QSize sizeHint() const override { return {22, 22}; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    qreal m_symbolPixels;
    std::function<QColor()> m_color;
    qreal m_rotation = 0;
};

} // namespace quorvane
