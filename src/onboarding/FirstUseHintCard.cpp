/*
 * Lays out and paints a rounded card with an icon, a wrapping text and a close button. Theme
 * colours are baked into the pixmaps and the text's markup, so applyColors() makes these anew when
 * the appearance changes, while paintEvent() reads its colours each time. The card doesn't hide
 * itself: a click on the button is only passed on as closeClicked.
 */
#include "onboarding/FirstUseHintCard.h"

#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace quorvane {

FirstUseHintCard::FirstUseHintCard(QWidget* parent)
    : QWidget(parent), m_icon(new QLabel), m_text(new QLabel), m_close(new QToolButton)
{
    // paintEvent() fills only the rounded shape, so the corners outside it have to stay
    // transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(message());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    m_icon->setFixedSize(16, 16);
    m_icon->setAccessibleName(QStringLiteral("Hint"));
    m_text->setFont(Theme::font(12));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::RichText);
    // The label's text holds markup, so assistive tools get the plain sentence instead.
    m_text->setAccessibleName(message());
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setIconSize(QSize(10, 10));
    m_close->setFixedSize(18, 18);
    m_close->setToolTip(QStringLiteral("Close and don't show this hint again"));
    m_close->setAccessibleName(QStringLiteral("Close hint"));
    m_close->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 4px; }"));
    connect(m_close, &QToolButton::clicked, this, &FirstUseHintCard::closeClicked);
    // Adding the children to the row also makes the card their parent, which then owns them.
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 1);
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    // With the width fixed at 308, margins, gaps, icon and button leave 226 pixels for the text
    // (308 - 28 - 20 - 16 - 18), and its wrapping decides the height.
    setFixedWidth(cardWidth);
    applyColors();
    connect(&Theme::shared(), &Theme::appearanceChanged, this, [this] {
        applyColors();
        update();
    });
}

void FirstUseHintCard::applyColors()
{
    m_icon->setPixmap(SymbolIcons::pixmap(QStringLiteral("info.circle.fill"), QSize(14, 14), Theme::accent(),
                                          devicePixelRatioF()));
    m_close->setIcon(QIcon(SymbolIcons::pixmap(QStringLiteral("xmark"), QSize(10, 10), Theme::metadataText(),
                                               devicePixelRatioF())));
    m_text->setText(QStringLiteral("<span style=\"color:%1\">Hold <b>Ctrl+V</b> for 1 second to open your clipboard history</span>")
                        .arg(Theme::primaryText().name()));
}

void FirstUseHintCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the pen's width of 0.5, so the outline lies fully inside the widget instead of
    // being cut at its edges.
    const QRectF card = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath shape;
    shape.addRoundedRect(card, 10, 10);
    painter.fillPath(shape, Theme::surfaceElevated());
    painter.setPen(QPen(Theme::glassSeparator(), 0.5));
    painter.drawPath(shape);
}

} // namespace quorvane
