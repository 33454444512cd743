/*
 * Shows the toast's current text in a capsule centred across its parent. On changed(), sync()
 * compares the message with m_shown and then calls slide(), or refreshes the view where it stands.
 * The view keeps its own copy of the text, because the toast has already dropped its own when the
 * view goes. place() works out the position from m_shown, so that flag must be set before slide()
 * is called.
 */
#include "picker/ClearToastView.h"

#include "ui/AccessibleAlert.h"
#include "ui/Motion.h"
#include "ui/Theme.h"
#include "ui/TimingCurves.h"
#include "picker/ClearToast.h"
#include "ui/DialogButton.h"
#include "ui/PickerPainting.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

#include <cmath>

namespace quorvane {

namespace {

constexpr int kSymbol = 13;
constexpr int kSpacing = 12;
constexpr int kLead = 16;

QFont messageFont()
{
    return Theme::font(13, QFont::Medium);
}

} // namespace

ClearToastView::ClearToastView(ClearToast& toast, QWidget* parent)
    : QWidget(parent)
    , m_toast(toast)
    , m_undo(new DialogButton(QStringLiteral("Undo"), DialogButton::Look::notice, DialogButton::Size::compact, this))
{
    // Read out as it comes, by its words ("Cleared 3 items"), with its Undo.
    AccessibleAlert::attach(this);
    connect(m_undo, &QAbstractButton::clicked, this, &ClearToastView::undoClicked);
    connect(&m_toast, &ClearToast::changed, this, &ClearToastView::sync);
    // Hidden explicitly, so that showing the parent doesn't show it too; sync() then picks up a
    // notice that is already there.
    hide();
    sync();
}

QSize ClearToastView::sizeHint() const
{
    const QFontMetricsF metrics(messageFont());
    const bool undo = m_toast.showsUndo();
    // Without Undo, a text of 140 gives 16 + 13 + 2 + 12 + 140 + 16 = 199. With it the tail is 6,
    // the same 6 that place() leaves to the right of the button.
    const qreal trail = undo ? 6 : 16;
    qreal width = kLead + kSymbol + 2 + kSpacing + metrics.horizontalAdvance(m_message) + trail;
    qreal height = metrics.height() + 12;
    if (undo) {
        width += kSpacing + m_undo->sizeHint().width();
        height = std::max<qreal>(height, m_undo->sizeHint().height() + 12);
    }
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void ClearToastView::place()
{
    if (!parentWidget())
        return;
    const QSize size = sizeHint();
    resize(size);
    move((parentWidget()->width() - size.width()) / 2, m_shown ? restingTop() : -size.height());
    const QSize undo = m_undo->sizeHint();
    m_undo->setGeometry(size.width() - 6 - undo.width(), (size.height() - undo.height()) / 2, undo.width(),
                        undo.height());
}

void ClearToastView::setAnchorTop(int y)
{
    if (m_anchorTop == y)
        return;
    m_anchorTop = y;
    // While a slide runs only the value is stored: place() would move the view against the
    // animation.
    if (m_shown && !(m_animation && m_animation->state() == QAbstractAnimation::Running))
        place();
}

void ClearToastView::sync()
{
    const std::optional<QString> message = m_toast.message();
    if (message) {
        // A new notice replaces the old one where it stands.
        m_message = *message;
        // A screen reader hears that Undo is offered, and its key.
        setAccessibleName(m_toast.showsUndo() ? m_message + QStringLiteral(", Undo with Ctrl+Z") : m_message);
        m_undo->setVisible(m_toast.showsUndo());
        if (!m_shown) {
            m_shown = true;
            slide(true);
        } else {
            place();
            // A text of the same width leaves the size as it was, so the repaint has to be asked
            // for.
            update();
            AccessibleAlert::show(this);
        }
    } else if (m_shown) {
        m_shown = false;
        // Asked before slide(), which can hide the view at once and so take the focus from the
        // button.
        const bool hadKeyboard = m_undo->hasFocus();
        slide(false);
        if (hadKeyboard)
            Q_EMIT keyboardLeft();
    }
}

void ClearToastView::slide(bool in)
{
    if (m_animation)
        m_animation->stop();
    // Sets the size and x that both end points below rely on.
    place();
    const QPoint rest(x(), restingTop());
    const QPoint away(x(), -height());
    const int ms = Motion::duration(m_slideMs);
    if (in) {
        show();
        raise();
    }
    if (ms <= 0) {
        move(in ? rest : away);
        setVisible(in);
        return;
    }
    auto* animation = new QPropertyAnimation(this, "pos", this);
    animation->setDuration(ms);
    animation->setStartValue(in ? away : pos());
    animation->setEndValue(in ? rest : away);
    animation->setEasingCurve(TimingCurves::easeOut());
    if (!in)
        connect(animation, &QPropertyAnimation::finished, this, [this] {
            // Hides only if no notice has come since the slide began.
            if (!m_shown)
                hide();
        });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ClearToastView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = frame.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::surfaceElevated());
    painter.drawRoundedRect(frame, radius, radius);
    painter.setPen(QPen(Theme::glassSeparator(), 0.75));
    painter.setBrush(Qt::NoBrush);
    // Drawn in by half the pen's 0.75, the border stays inside the filled capsule.
    painter.drawRoundedRect(frame.adjusted(0.375, 0.375, -0.375, -0.375), radius, radius);

    PickerPainting::drawSymbol(painter, QStringLiteral("trash"), QRectF(kLead, 0, kSymbol + 2, height()), kSymbol,
                               Theme::metadataText());
    painter.setFont(messageFont());
    painter.setPen(Theme::primaryText());
    // The same sum as in sizeHint(), 16 + 13 + 2 + 12 = 43; the two must change together, or the
    // measured width no longer fits the text.
    const qreal x = kLead + kSymbol + 2 + kSpacing;
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, m_message);
}

} // namespace quorvane
