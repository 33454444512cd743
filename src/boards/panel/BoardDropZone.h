#pragma once

#include <QAbstractButton>

class QVariantAnimation;

namespace quorvane {

// The dashed area of an empty board: it says what a drop of files does and,
// clicked anywhere inside its rounded shape, lets the user pick a file
// instead. While files hover over the panel it changes to "Release to
// import" with a filled icon, a stronger tint and a solid-looking border.
class BoardDropZone : public QAbstractButton {
    Q_OBJECT
public:
    explicit BoardDropZone(QWidget* parent = nullptr);

    void setTargeted(bool targeted);
    bool isTargeted() const { return m_targeted; }

    QString headline() const;
    QString iconSymbol() const;
    static QString caption();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    QRect captionRect(int width, int top) const;

    bool m_targeted = false;
    qreal m_progress = 0; // 0 resting, 1 targeted; animated between
    QVariantAnimation* m_animation;
};

} // namespace quorvane
