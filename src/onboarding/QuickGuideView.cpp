/*
 * Lays out the quick guide as one fixed-size column: logo, title, two shortcut cards, closing line
 * and dismiss button. The labels carry their colours in their palettes, so a theme change has to
 * set them again, while the background is read from Theme at each paint and needs just an update.
 * A click on the button runs the callback given to the constructor.
 */
#include "onboarding/QuickGuideView.h"

#include "onboarding/GuideDismissButton.h"
#include "onboarding/ShortcutCard.h"
#include "ui/LogomarkView.h"
#include "ui/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// The label has no parent yet; adding it to the view's layout gives it one, and with it an owner.
QLabel* centred(const QString& text, const QFont& font)
{
    auto* label = new QLabel(text);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Starts from the label's own palette and replaces one role, so its other colours stay as they
// are.
void recolour(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

QuickGuideView::QuickGuideView(std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent)
    , m_onDismiss(std::move(onDismiss))
    , m_tap(new ShortcutCard(ShortcutCard::Kind::tap))
    , m_hold(new ShortcutCard(ShortcutCard::Kind::hold))
    , m_button(new GuideDismissButton)
{
    // Also resizes the view at once, which QuickGuideWindow relies on when it reads size()
    // straight after construction.
    setFixedSize(contentWidth, contentHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 40, 0, 14);
    column->setSpacing(0);

    QLabel* title = centred(QStringLiteral("One shortcut. Two Superpowers."), Theme::font(22, QFont::Bold));
    QLabel* closing = centred(QStringLiteral("That's it. Hold for a second and the magic happens."),
                              Theme::font(12, QFont::Medium));
    // The label pointers are captured by value because the copy kept by the connection outlives
    // this constructor. The connection ends with the view, which owns the labels.
    const auto applyColors = [title, closing] {
        recolour(title, Theme::primaryText());
        recolour(closing, Theme::metadataText());
    };
    applyColors();
    connect(&Theme::shared(), &Theme::appearanceChanged, this, [this, applyColors] {
        applyColors();
        update();
    });

    column->addWidget(new LogomarkView(64), 0, Qt::AlignHCenter);
    column->addSpacing(20);
    column->addWidget(title);
    column->addSpacing(32);
    auto* cards = new QVBoxLayout;
    cards->setContentsMargins(32, 0, 32, 0);
    cards->setSpacing(10);
    cards->addWidget(m_tap);
    cards->addWidget(m_hold);
    column->addLayout(cards);
    column->addSpacing(28);
    column->addWidget(closing);
    // Takes up the height left over, which holds the button at the bottom, above the 14 pixel
    // margin.
    column->addStretch(1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(32, 0, 32, 0);
    buttonRow->addWidget(m_button);
    column->addLayout(buttonRow);

    connect(m_button, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function would throw, and an empty one is the default.
        if (m_onDismiss)
            m_onDismiss();
    });
}

void QuickGuideView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::windowBackground());
}

} // namespace quorvane
