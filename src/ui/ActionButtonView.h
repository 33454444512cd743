#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QVariantAnimation;

namespace quorvane {

// The small icon button of the rows' hover bars: a symbol in a 28 x 28
// square that lights up while the pointer is over it (the window colour,
// or a faint red for a destructive button) and emits clicked() when a click
// ends inside the square. The whole square takes the click, and the click
// stops here: it never also counts as a click on the row around it.
//
// No text and no tooltip of its own; callers set one, which is also the
// name a screen reader reads out.
class ActionButtonView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool hovered READ isHovered NOTIFY hoveredChanged)
public:
    static constexpr int side = 28;
    static constexpr qreal cornerRadius = 7;
    static constexpr int fadeMs = 120;

    ActionButtonView(const QString& icon, const QColor& color, qreal rotation = 0, qreal size = 12,
                     bool isDestructive = false, QWidget* parent = nullptr);

    QString icon() const { return m_icon; }
    QColor color() const { return m_color; }
    qreal rotation() const { return m_rotation; }
    bool isDestructive() const { return m_destructive; }
    bool isHovered() const { return m_hovered; }

    // The fill shown at full hover; clear fill while not hovered.
    QColor hoverFill() const;
    // A fill of the caller's own under the hover fill, such as the faint
    // accent of a suggested action; clear by default.
    void setBaseFill(const QColor& fill);
    QColor baseFill() const { return m_baseFill; }

    // How far the fill has faded in, 0 to 1.
    qreal fillLevel() const { return m_fillLevel; }

    // Shows the hover fill at once, without the fade: for a button that is
    // drawn as a picture, where no pointer ever enters the widget itself.
    void showHoverNow(bool hovered);

    QSize sizeHint() const override { return {side, side}; }

Q_SIGNALS:
    void clicked();
    void hoveredChanged(bool hovered);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void setHovered(bool hovered);

    QString m_icon;
    QColor m_color;
    qreal m_rotation;
    qreal m_size;
    bool m_destructive;
    bool m_hovered = false;
    bool m_pressed = false;
    qreal m_fillLevel = 0;
    QColor m_baseFill = Qt::transparent;
    QVariantAnimation* m_fade;
};

} // namespace quorvane
