/*
 * Draws the picture and keeps the swatch and text strip in step with the pointer. The sampler
 * supplies both the picture's place and the colour at a point, each worked out from the widget's
 * current size, so nothing has to be cached across a resize. Moving the pointer only updates the
 * strip; a left click emits colorPicked, and whoever handles that calls showCopied() to show the
 * confirmation.
 */
#include "picker/actions/ColorPickerImageView.h"

#include "ui/Theme.h"

#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace quorvane {

namespace {

constexpr int kSwatchSide = 28;
constexpr int kStripGap = 10; // between the swatch and the text beside it

// Colour values line up in a fixed-width face; the prompt is a sentence and
// reads as one.
QFont valueFont()
{
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(14); // sizes are in logical pixels, the counterpart of points
    mono.setWeight(QFont::Medium);
    return mono;
}

} // namespace

ColorPickerImageView::ColorPickerImageView(const QImage& image, const ColorSampler& sampler, QWidget* parent)
    : QWidget(parent), m_image(image), m_sampler(sampler), m_hexLabel(new QLabel(this)), m_swatch(new QFrame(this))
{
    // Without tracking, move events would come only while a button is held, and the swatch would
    // not follow a hovering pointer.
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Image to pick a color from"));

    // This also places the strip, which moves both child widgets, so both are created in the
    // initialiser list.
    showText(promptText(), false);
    m_hexLabel->setAlignment(Qt::AlignCenter);
    // Read as the colour it shows, described as what it is.
    m_hexLabel->setAccessibleDescription(QStringLiteral("Picked color"));

    m_swatch->setFixedSize(kSwatchSide, kSwatchSide);
    m_swatch->setAccessibleName(QStringLiteral("Color under the pointer"));
    setSwatch(std::nullopt);
}

QRectF ColorPickerImageView::imageRect() const { return m_sampler.imageRect(QSizeF(size())); }

std::optional<QColor> ColorPickerImageView::getPixelColor(const QPointF& point) const
{
    return m_sampler.colorAt(point, QSizeF(size()));
}

void ColorPickerImageView::setSwatch(const std::optional<QColor>& color)
{
    m_swatchColor = color;
    const QColor border = Theme::colors().glassSeparator;
    // The border keeps its alpha, while the picked colour is written without one, so a translucent
    // pixel shows as a solid colour in the swatch.
    m_swatch->setStyleSheet(QStringLiteral("QFrame { border: 1px solid %1; border-radius: 4px; background: %2; }")
                                .arg(border.name(QColor::HexArgb),
                                     color ? color->name(QColor::HexRgb) : QStringLiteral("transparent")));
}

void ColorPickerImageView::showCopied(const QString& hex)
{
    showText(QStringLiteral("\u2713 ") + hex + QStringLiteral(" copied!"), true);
}

void ColorPickerImageView::showText(const QString& text, bool isValue)
{
    m_hexLabel->setText(text);
    // The font is set before the strip is placed, because the label's width depends on it.
    m_hexLabel->setFont(isValue ? valueFont() : Theme::font(13, QFont::Medium));
    placeStrip();
}

void ColorPickerImageView::placeStrip()
{
    // The swatch and the text side by side, centred together under the
    // picture, so that a long line never runs under the swatch.
    m_hexLabel->adjustSize();
    // With a label 200 wide in a view 400 wide, the row is 28 + 10 + 200 = 238, so the swatch
    // starts at 81 and the text at 119.
    const int row = kSwatchSide + kStripGap + m_hexLabel->width();
    const int left = (width() - row) / 2;
    // The swatch's lower edge sits 12 above the bottom: at height 300 the middle is 274 and the
    // swatch runs from 260 to 288.
    const int middle = height() - 12 - kSwatchSide / 2;
    m_swatch->move(left, middle - kSwatchSide / 2);
    m_hexLabel->move(left + kSwatchSide + kStripGap, middle - m_hexLabel->height() / 2);
}

void ColorPickerImageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The background is filled first, since the picture may not cover the widget and may have
    // clear parts that let it show.
    painter.fillRect(event->rect(), palette().window());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageRect(), m_image);
}

void ColorPickerImageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeStrip();
}

void ColorPickerImageView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    // Inside the picture, a point that yields no colour leaves the strip as it was; the prompt
    // returns only when the pointer moves outside the picture.
    if (imageRect().contains(at)) {
        setCursor(Qt::CrossCursor);
        if (const std::optional<QColor> color = getPixelColor(at)) {
            setSwatch(color);
            showText(ColorSampler::toHex(*color), true);
        }
        return;
    }
    unsetCursor();
    setSwatch(std::nullopt);
    showText(promptText(), false);
}

void ColorPickerImageView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // Only the cursor is reset, so the last colour shown stays readable after the pointer has left
    // the widget.
    unsetCursor();
}

void ColorPickerImageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF at = event->position();
    if (!imageRect().contains(at))
        return;
    // The colour is sampled again at the click instead of taken from the swatch, so it is right
    // even when no move came first.
    if (const std::optional<QColor> color = getPixelColor(at))
        Q_EMIT colorPicked(ColorSampler::toHex(*color));
}

} // namespace quorvane
