#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace quorvane {

// One named symbol, tinted, `size` pixels high like text of that design size, optionally with
// an empty margin on its right. Clicks on it go on to the widget beneath.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString& icon, const QColor& color, qreal size, int rightPadding = 0,
               QWidget* parent = nullptr);

    QString icon() const { return m_icon; }
    void setColor(const QColor& color);
    // Turns the symbol about its centre, clockwise.
    void setRotation(qreal degrees);
    qreal rotation() const { return m_rotation; }
    void setRightPadding(int padding);
    int rightPadding() const { return m_rightPadding; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int symbolPixels() const;

    QString m_icon;
    QColor m_color;
    qreal m_size;
    qreal m_rotation = 0;
    int m_rightPadding;
};

} // namespace quorvane
