#include "picker/PickerSearchBox.h"

#include "ui/Theme.h"
#include "ui/PickerPainting.h"
#include "picker/SymbolButton.h"
#include "ui/WatchedPasteLineEdit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvane {

namespace {

constexpr int kPadX = 10;
constexpr int kPadY = 6;
constexpr int kSpacing = 6;
constexpr qreal kRadius = 10;

qreal glassPixels()
{
    return 12;
}

} // namespace

PickerSearchBox::PickerSearchBox(const QString& placeholder, QWidget* parent)
    : QWidget(parent)
    , m_field(new WatchedPasteLineEdit(this))
    , m_clear(new SymbolButton(QStringLiteral("xmark.circle.fill"), 11, this))
{
    setMaximumWidth(maximumWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_field->setPlaceholderText(placeholder);
    // Clicking anywhere on the box searches: the box and its field are both
    // "Search" to a screen reader.
    setAccessibleName(QStringLiteral("Search"));
    m_field->setAccessibleName(QStringLiteral("Search"));
    m_field->setFrame(false);
    m_field->setFont(Theme::font(12));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The keyboard belongs to the list until the user clicks in here.
    m_field->setFocusPolicy(Qt::ClickFocus);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));

    m_clear->setFrameSize(11 + 2);
    m_clear->setToolTip(QStringLiteral("Clear"));
    m_clear->hide();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kPadX + int(std::ceil(glassPixels())) + kSpacing, kPadY, kPadX, kPadY);
    layout->setSpacing(kSpacing);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_clear);

    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) { m_clear->setVisible(!text.isEmpty()); });
    connect(m_clear, &SymbolButton::clicked, m_field, &QLineEdit::clear);
    applyTheme();
}

void PickerSearchBox::applyTheme()
{
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Text, Theme::primaryText());
    palette.setColor(QPalette::PlaceholderText, Theme::metadataText());
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Highlight, Theme::accent());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    m_field->setPalette(palette);
    update();
}

void PickerSearchBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(rect());
    QPainterPath shape;
    shape.addRoundedRect(frame, kRadius, kRadius);
    painter.fillPath(shape, Theme::glassInputFill());
    // Inside the edge: half the pen's width in from it.
    painter.setPen(QPen(Theme::glassSeparator(), 0.5));
    painter.drawRoundedRect(frame.adjusted(0.25, 0.25, -0.25, -0.25), kRadius, kRadius);
    const qreal glass = glassPixels();
    PickerPainting::drawSymbol(painter, QStringLiteral("magnifyingglass"), QRectF(kPadX, 0, std::ceil(glass), height()),
                               glass, Theme::metadataText());
}

void PickerSearchBox::mousePressEvent(QMouseEvent* event)
{
    // A click on the group's padding focuses the field, as a click on the
    // field itself would; it never drags the window.
    m_field->setFocus(Qt::MouseFocusReason);
    event->accept();
}

} // namespace quorvane
