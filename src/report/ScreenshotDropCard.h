#pragma once

#include <QAbstractButton>

namespace quorvane {

// The screenshot section while it holds no screenshot: one wide button
// that opens the file chooser, and shows where screenshots can be dropped.
class ScreenshotDropCard : public QAbstractButton {
    Q_OBJECT
public:
    explicit ScreenshotDropCard(QWidget* parent = nullptr);

    void setDropTargeted(bool targeted);
    bool isDropTargeted() const { return m_targeted; }
    bool isHovered() const { return m_hovered; }
    QString firstLine() const;
    static QString secondLine();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_targeted = false;
    bool m_hovered = false;
};

} // namespace quorvane
