#pragma once

#include "picker/actions/ColorSampler.h"

#include <QImage>
#include <QWidget>

class QLabel;
class QFrame;

namespace quorvane {

// The colour picker's view: the picture scaled to fit above a strip that
// holds a swatch and a line of text. Pointing at the picture shows the
// colour under the pointer; a click picks it.
class ColorPickerImageView : public QWidget {
    Q_OBJECT
public:
    ColorPickerImageView(const QImage& image, const ColorSampler& sampler, QWidget* parent = nullptr);

    static QString promptText() { return QStringLiteral("Click on the image to pick a color"); }

    QRectF imageRect() const;
    std::optional<QColor> getPixelColor(const QPointF& point) const;

    QLabel* hexLabel() const { return m_hexLabel; }
    QFrame* colorSwatch() const { return m_swatch; }
    // The colour the swatch shows; none while it is clear.
    std::optional<QColor> swatchColor() const { return m_swatchColor; }

    // Shows that `hex` was copied.
    void showCopied(const QString& hex);

Q_SIGNALS:
    void colorPicked(const QString& hex);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setSwatch(const std::optional<QColor>& color);
    // The strip's line: a colour value, or a sentence.
    void showText(const QString& text, bool isValue);
    void placeStrip();

    QImage m_image;
    ColorSampler m_sampler;
    QLabel* m_hexLabel;
    QFrame* m_swatch;
    std::optional<QColor> m_swatchColor;
};

} // namespace quorvane
