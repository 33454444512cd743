/*
 * Paints a one-line text field in three layers: a rounded fill, then the line edit's own text and
 * caret, then an error border on top. The border depends on a single number, its current width,
 * which setErrorShown() moves between 0 and 1, either animated or at once, and which paintEvent()
 * only reads. The constructor turns off the native frame and focus ring, so they do not show
 * around this painting.
 */
#include "ui/DialogTextField.h"

#include "ui/Motion.h"
#include "ui/Theme.h"
#include "ui/ThemeColorBinding.h"
#include "ui/TimingCurves.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace quorvane {

namespace {

constexpr int kPadding = 10;
constexpr qreal kRadius = 6;

} // namespace

DialogTextField::DialogTextField(QWidget* parent)
    : WatchedPasteLineEdit(parent)
{
    setFrame(false);
    setFont(Theme::font(13));
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // The style's own frame adds margins of its own; the inset is ours.
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    setTextMargins(kPadding, kPadding, kPadding, kPadding);

    QPalette colors = palette();
    colors.setColor(QPalette::Highlight, Theme::accent());
    colors.setColor(QPalette::HighlightedText, Qt::white);
    setPalette(colors);
    // Open across a switch of the appearance, it follows.
    bindFieldTextColors(this);
}

void DialogTextField::setErrorShown(bool shown, int ms)
{
    if (shown == m_errorShown)
        return;
    m_errorShown = shown;
    if (!m_errorAnimation) {
        m_errorAnimation = new QVariantAnimation(this);
        m_errorAnimation->setEasingCurve(TimingCurves::easeOut());
        connect(m_errorAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_errorWidth = value.toReal();
            update();
        });
    }
    // Stopped before the zero-duration branch too, or a running animation would go on overwriting
    // the width set there.
    m_errorAnimation->stop();
    const qreal target = shown ? 1.0 : 0.0;
    ms = Motion::duration(ms);
    if (ms <= 0) {
        m_errorWidth = target;
        update();
        return;
    }
    m_errorAnimation->setDuration(ms);
    // Starting from the present width keeps a reversal smooth: hidden again at 0.4, the border
    // shrinks from 0.4 and does not jump to 1 first.
    m_errorAnimation->setStartValue(m_errorWidth);
    m_errorAnimation->setEndValue(target);
    m_errorAnimation->start();
}

void DialogTextField::paintEvent(QPaintEvent* event)
{
    {
        // This painter must end with its block, since QLineEdit::paintEvent() opens its own on the
        // same widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath inset;
        inset.addRoundedRect(QRectF(rect()), kRadius, kRadius);
        painter.fillPath(inset, Theme::glassInputFill());
    }
    QLineEdit::paintEvent(event);
    if (m_errorWidth > 0) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inside the edge, so the border never grows the field.
        const qreal inset = m_errorWidth / 2;
        painter.setPen(QPen(Theme::danger(), m_errorWidth));
        painter.setBrush(Qt::NoBrush);
        // The stroke is centred on its path: at width 1 the path lies 0.5 inside with radius 5.5,
        // so the outer edge meets the fill's radius of 6.
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kRadius - inset,
                                kRadius - inset);
    }
}

} // namespace quorvane
