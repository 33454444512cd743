/*
 * Shows one line of text on a dark capsule in a frameless window that lets input through and does
 * not take focus. The constructor fixes the size from the message, and capsule() derives the shape
 * from that size for both the painting and the window mask. Fades are handed to Motion.
 */
#include "ui/DragNoticeWindow.h"

#include "ui/AccessibleAlert.h"
#include "ui/Motion.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvane {

namespace {

QFont noticeFont()
{
    return Theme::font(13, QFont::Medium);
}

} // namespace

DragNoticeWindow::DragNoticeWindow(const QString& message, bool composited)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                           | Qt::WindowTransparentForInput)
    , m_message(message)
{
    setObjectName(QStringLiteral("QuorvaneDragNotice"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing the window also deletes it, so a plain pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(message);
    AccessibleAlert::attach(this);
    const int textWidth = QFontMetrics(noticeFont()).horizontalAdvance(message);
    // The 40 pixels are the 20 that paintEvent() leaves on each side of the text; change them
    // together.
    setFixedSize(textWidth + 40, capsuleHeight);
    // Without compositing there is no translucency, so a mask cuts the corners off instead.
    if (composited)
        setAttribute(Qt::WA_TranslucentBackground);
    else
        setMask(QRegion(capsule().toFillPolygon().toPolygon()));
}

void DragNoticeWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(capsule(), QColor(0, 0, 0, qRound(255 * 0.82)));
    painter.setFont(noticeFont());
    painter.setPen(Qt::white);
    painter.drawText(rect().adjusted(20, 0, -20, 0), Qt::AlignCenter, m_message);
}

QPainterPath DragNoticeWindow::capsule() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    return path;
}

void DragNoticeWindow::fadeTo(qreal opacity, int durationMs, const QEasingCurve& curve, std::function<void()> done)
{
    Motion::fadeOpacity(this, opacity, durationMs, curve, std::move(done));
}

} // namespace quorvane
