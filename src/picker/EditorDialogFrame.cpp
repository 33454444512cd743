#include "picker/EditorDialogFrame.h"

#include "ui/FocusLoop.h"
#include "ui/PanelShadow.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr qreal kBackdropRadius = 22; // the picker panel's own corners
constexpr int kCardPadding = 20;
constexpr int kCardSpacing = 10;

// The card's surface; its rows are laid on it by the editor.
class DialogCard : public QWidget {
public:
    static constexpr qreal radius = 14;
    static constexpr qreal borderWidth = 0.75;

    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), radius, radius);
        painter.fillPath(shape, Theme::windowBackground());
        // Inside the edge, so the border never grows the card.
        const qreal inset = borderWidth / 2;
        painter.setPen(QPen(Theme::glassSeparator(), borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    }
};

} // namespace

EditorDialogFrame::EditorDialogFrame(int maxCardWidth, QWidget* parent)
    : QWidget(parent)
    , m_maxCardWidth(maxCardWidth)
    , m_card(new DialogCard(this))
    // Black at 25 %, blurred by 20, 6 down.
    , m_shadow(std::make_unique<PanelShadow>(DialogCard::radius, QColor(0, 0, 0, qRound(255 * 0.25)), 20, QPoint(0, 6)))
    , m_cardLayout(new QVBoxLayout(m_card))
{
    m_cardLayout->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    m_cardLayout->setSpacing(kCardSpacing);

    // A click that no control under it takes ends here, not at the picker
    // window, which would take the keyboard from the card.
    setFocusPolicy(Qt::ClickFocus);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now != this && isAncestorOf(now))
            m_lastFocus = now;
    });
}

EditorDialogFrame::~EditorDialogFrame() = default;

void EditorDialogFrame::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (event->reason() == Qt::MouseFocusReason && m_lastFocus && m_lastFocus->isVisible()
        && m_lastFocus->isEnabled())
        m_lastFocus->setFocus(Qt::MouseFocusReason);
}

bool EditorDialogFrame::focusNextPrevChild(bool next)
{
    // A modal card: the picker beneath must not get the keyboard.
    FocusLoop::step(m_card, next);
    return true;
}

bool EditorDialogFrame::event(QEvent* event)
{
    // The card has no layout around it: its rows asking for a new size
    // arrive here.
    if (event->type() == QEvent::LayoutRequest)
        placeCard();
    return QWidget::event(event);
}

void EditorDialogFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCard();
}

void EditorDialogFrame::setBackdropOpacity(qreal opacity)
{
    m_backdropOpacity = opacity;
    update();
}

void EditorDialogFrame::setOuterPadding(int padding)
{
    m_outerPadding = padding;
    placeCard();
}

void EditorDialogFrame::placeCard()
{
    const int width = std::max(0, std::min(m_maxCardWidth, this->width() - 2 * m_outerPadding));
    const int wrapped = m_card->heightForWidth(width);
    // A card taller than the picker leaves would reach past its edges: it
    // is squeezed to fit, and its text editors scroll.
    const int fitting = std::max(m_card->minimumSizeHint().height(), this->height() - 2 * m_outerPadding);
    const int height = std::min(wrapped >= 0 ? wrapped : m_card->sizeHint().height(), fitting);
    const QRect placed((this->width() - width) / 2, (this->height() - height) / 2, width, height);
    if (placed == m_card->geometry())
        return;
    m_card->setGeometry(placed);
    // The shadow around the card is ours to draw.
    update();
}

void EditorDialogFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath backdrop;
    backdrop.addRoundedRect(QRectF(rect()), kBackdropRadius, kBackdropRadius);
    painter.fillPath(backdrop, QColor(0, 0, 0, qRound(255 * m_backdropOpacity)));
    // Drawn here from a picture made once per card size, not as an effect
    // on the card: an effect would blur the whole card again at every
    // change inside it, each blink of the caret included.
    m_shadow->paint(painter, m_card->geometry());
}

bool EditorDialogFrame::onBackdrop(const QPointF& position) const
{
    return !m_card->geometry().contains(position.toPoint());
}

// Presses on the card's own surface arrive here too, since the card lets
// them through; they are taken so that nothing beneath sees them.
void EditorDialogFrame::mousePressEvent(QMouseEvent* event)
{
    m_backdropPressed = event->button() == Qt::LeftButton && onBackdrop(event->position());
    event->accept();
}

void EditorDialogFrame::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_backdropPressed && event->button() == Qt::LeftButton && onBackdrop(event->position());
    m_backdropPressed = false;
    event->accept();
    if (click)
        Q_EMIT backdropClicked();
}

void EditorDialogFrame::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first click of the pair has already been reported.
    event->accept();
}

void EditorDialogFrame::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

QLabel* EditorDialogFrame::textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, color);
    label->setPalette(colors);
    return label;
}

} // namespace quorvane
