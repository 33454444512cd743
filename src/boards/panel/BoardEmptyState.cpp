/*
 * Lays out the placeholder for an empty board as one centred column and turns its three clickable
 * parts into two requests. The drop zone and the add-file button both emit addFileRequested, and
 * the add-text button emits addTextRequested; the owner does the adding. Nothing is stored here
 * but pointers to the child widgets, which Qt deletes with this one, and the hover state is passed
 * on to the drop zone.
 */
#include "boards/panel/BoardEmptyState.h"

#include "boards/panel/BoardAddButton.h"
#include "boards/panel/BoardDropZone.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/ThemeColorBinding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// A symbol in one of the theme's text colours.
class ThemedSymbol : public QWidget {
public:
    ThemedSymbol(const QString& symbol, int size, QWidget* parent)
        : QWidget(parent)
        , m_symbol(symbol)
    {
        setFixedSize(size, size);
        // Mouse events pass through the symbol to the widget beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The colour is looked up in paintEvent, so a repaint is enough to follow a change of
        // appearance.
        connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, SymbolIcons::pixmap(m_symbol, size(), Theme::metadataText(), devicePixelRatioF()));
    }

private:
    QString m_symbol;
};

// A hairline that takes the width it is given.
class Hairline : public QWidget {
public:
    explicit Hairline(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Half a unit of line is centred in the widget's height of 1: 0.25 above, 0.5 drawn, 0.25
        // below.
        painter.fillRect(QRectF(0, 0.25, width(), 0.5), Theme::glassSeparator());
    }
};

// Takes the colour as a function rather than a value, so that it can be asked again when the theme
// changes; a QColor would stay at what it was when the label was made.
QLabel* themedLabel(const QString& text, const QFont& font, std::function<QColor()> color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    bindThemeColor(label, std::move(color));
    return label;
}

} // namespace

BoardEmptyState::BoardEmptyState(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("boardEmptyState"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 0, 12, 0);
    outer->setSpacing(0);
    // The fixed 24 is the least gap at the top; the stretch adds to it. The same pair in reverse
    // order at the bottom keeps the column vertically centred.
    outer->addSpacing(24);
    outer->addStretch(1);

    auto* stack = new QVBoxLayout;
    stack->setSpacing(14);

    stack->addWidget(new ThemedSymbol(QStringLiteral("tray"), 28, this), 0, Qt::AlignHCenter);
    stack->addWidget(themedLabel(QStringLiteral("Start your board"), Theme::font(15, QFont::DemiBold),
                                 &Theme::primaryText, this));

    m_dropZone = new BoardDropZone(this);
    connect(m_dropZone, &QAbstractButton::clicked, this, &BoardEmptyState::addFileRequested);
    auto* zoneRow = new QHBoxLayout;
    // These side margins add to the outer 12, so the zone starts 36 from each edge: in a view 360
    // wide it is 288 wide. The top margin adds to the stack's spacing, giving 14 + 4 = 18 below
    // the title.
    zoneRow->setContentsMargins(24, 4, 24, 0);
    zoneRow->addWidget(m_dropZone);
    stack->addLayout(zoneRow);

    auto* divider = new QHBoxLayout;
    divider->setContentsMargins(60, 6, 60, 0);
    divider->setSpacing(10);
    // Equal stretch on both hairlines shares the free width between them and keeps the word in the
    // middle.
    divider->addWidget(new Hairline(this), 1, Qt::AlignVCenter);
    divider->addWidget(themedLabel(QStringLiteral("or"), Theme::font(10, QFont::Medium), &Theme::metadataText, this));
    divider->addWidget(new Hairline(this), 1, Qt::AlignVCenter);
    stack->addLayout(divider);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(8);
    // This stretch and the one after the buttons centre the pair.
    buttons->addStretch(1);
    m_addText = new BoardAddButton(BoardAddButton::Kind::addText, BoardAddButton::Look::emptyAccent, this);
    m_addFile = new BoardAddButton(BoardAddButton::Kind::addFile, BoardAddButton::Look::emptyGlass, this);
    connect(m_addText, &QAbstractButton::clicked, this, &BoardEmptyState::addTextRequested);
    connect(m_addFile, &QAbstractButton::clicked, this, &BoardEmptyState::addFileRequested);
    buttons->addWidget(m_addText);
    buttons->addWidget(m_addFile);
    buttons->addStretch(1);
    stack->addLayout(buttons);

    outer->addLayout(stack);
    outer->addStretch(1);
    outer->addSpacing(24);
}

// May be called repeatedly during a drag, since the zone ignores a value it already has.
void BoardEmptyState::setDropTargeted(bool targeted)
{
    m_dropZone->setTargeted(targeted);
}

} // namespace quorvane
