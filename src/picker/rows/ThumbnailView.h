#pragma once

#include <QImage>
#include <QSizeF>
#include <QWidget>

namespace quorvane {

// An image item's thumbnail in the frame its shape asks for (80 high, at
// most 360 wide), with rounded corners and a hairline border.
class ThumbnailView : public QWidget {
    Q_OBJECT
public:
    explicit ThumbnailView(const QImage& thumbnail, QWidget* parent = nullptr);

    QSizeF frame() const { return m_frame; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_thumbnail;
    QSizeF m_frame;
};

} // namespace quorvane
