#pragma once

#include <QAbstractButton>

namespace quorvane {

// The small dashed tile after the thumbnails that adds another screenshot.
class ScreenshotAddTile : public QAbstractButton {
    Q_OBJECT
public:
    explicit ScreenshotAddTile(QWidget* parent = nullptr);
    void setDropTargeted(bool targeted);
    QSize sizeHint() const override { return QSize(48, 48); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_targeted = false;
    bool m_hovered = false;
};

} // namespace quorvane
