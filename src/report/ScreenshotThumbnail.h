#pragma once

#include <QImage>
#include <QUuid>
#include <QWidget>

class QToolButton;

namespace quorvane {

// One attached screenshot, cropped to fill a small frame, with its remove
// button over the top-right corner.
class ScreenshotThumbnail : public QWidget {
    Q_OBJECT
public:
    static constexpr int frameWidth = 72;
    static constexpr int frameHeight = 48;

    ScreenshotThumbnail(const QUuid& id, const QImage& image, int position, int count, QWidget* parent = nullptr);

    QUuid id() const { return m_id; }
    QToolButton* removeButton() const { return m_remove; }

Q_SIGNALS:
    void removeClicked(const QUuid& id);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF frame() const;

    QUuid m_id;
    QImage m_scaled;
    QToolButton* m_remove;
};

} // namespace quorvane
