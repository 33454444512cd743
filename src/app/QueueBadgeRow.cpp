/*
 * Draws one row of the paste queue and describes it to screen readers. The label and kind symbol
 * are fixed when the row is built; after that only the state changes, and it decides the mark, the
 * font, the colours and whether the key hint shows. The geometry is worked out from the right: the
 * hint takes its width first, the label gets what is left, and the text is shortened to fit.
 * Painting and the shown label use the same helpers, so they agree on font and width.
 */
#include "app/QueueBadgeRow.h"

#include "ui/AccessibleFactory.h"
#include "ui/CheckDisc.h"
#include "ui/GlassPill.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "store/PerceivedText.h"

#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

namespace quorvane {

namespace {

constexpr int sidePadding = 10;
constexpr int spacing = 10;
constexpr int markSide = 26;
constexpr int kindSymbolSide = 12;
// Counted in whole perceived characters, before the label is shortened further to the row's width.
constexpr int labelLength = 35;
constexpr qreal hintPaddingX = 6;
constexpr qreal hintPaddingY = 2;

QFont numberFont() { return Theme::font(12, QFont::Bold); }
QFont hintFont() { return Theme::font(10, QFont::DemiBold); }

} // namespace

// The proportions follow the disc's width and height. For a disc of 26 the bar is 3.12 wide and
// runs from 5.72 to 15.08 below the top, and the dot's centre lies at 18.72 with a radius of about
// 2.03. The painter is the caller's, so its pen and brush are saved and put back.
void QueueBadgeRow::paintFailedMark(QPainter& painter, const QRectF& mark)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::danger());
    painter.drawEllipse(mark);
    // An exclamation mark drawn, not typed: the same in every font.
    painter.setBrush(Qt::white);
    const qreal bar = mark.width() * 0.12;
    const QPointF centre = mark.center();
    painter.drawRoundedRect(QRectF(centre.x() - bar / 2, mark.top() + mark.height() * 0.22, bar, mark.height() * 0.36),
                            bar / 2, bar / 2);
    painter.drawEllipse(QPointF(centre.x(), mark.top() + mark.height() * 0.72), bar * 0.65, bar * 0.65);
    painter.restore();
}

namespace {

// A row of the queue as a screen reader reads it: the item in its place,
// and whether it is pasted, next or still to come.
class QueueRowAccessible : public QAccessibleWidget {
public:
    explicit QueueRowAccessible(QueueBadgeRow* row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    // Name and description are read from the row at each call, so a state change needs no copy
    // kept here. Other kinds of text go to the base class.
    QString text(QAccessible::Text t) const override
    {
        const auto* row = static_cast<const QueueBadgeRow*>(widget());
        if (t == QAccessible::Name)
            return QStringLiteral("%1. %2").arg(row->index() + 1).arg(row->label());
        if (t == QAccessible::Description)
            return QueueBadgeRow::stateText(row->state());
        return QAccessibleWidget::text(t);
    }
};

// Qt asks its installed factories about objects of every class; returning null for anything but a
// queue row lets it go on to the others.
QAccessibleInterface* queueRowAccessible(const QString&, QObject* object)
{
    if (auto* row = qobject_cast<QueueBadgeRow*>(object))
        return new QueueRowAccessible(row);
    return nullptr;
}

} // namespace

// A picture is tested for before a file, in the same order as in label(), so symbol and label
// agree for an item that is marked as both.
QueueBadgeRow::QueueBadgeRow(const ClipboardItem& item, int index, QWidget* parent)
    : QWidget(parent)
    , m_index(index)
    , m_label(label(item))
    , m_kindSymbol(item.isImage ? QStringLiteral("photo") : item.isFile ? QStringLiteral("doc") : QString())
{
    // Called from each row's constructor, so the factory is in place before a screen reader can
    // ask about the first row.
    installAccessibleFactoryOnce(queueRowAccessible);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Failure is tested first, since a failed step also lies behind the current index and would
// otherwise count as done. With the current index at 2 and step 0 failed, rows 0 to 3 are failed,
// done, current and upcoming.
QueueBadgeRow::State QueueBadgeRow::stateFor(int index, int currentIndex, const QList<int>& failed)
{
    if (failed.contains(index))
        return State::failed;
    if (index < currentIndex)
        return State::done;
    return index == currentIndex ? State::current : State::upcoming;
}

QString QueueBadgeRow::label(const ClipboardItem& item)
{
    if (item.isImage)
        return QStringLiteral("Image");
    // The file name is optional and may also be empty; both cases fall back to the plain word.
    if (item.isFile)
        return item.fileName() && !item.fileName()->isEmpty() ? *item.fileName() : QStringLiteral("File");
    // Cut first, so a break beyond the cut never matters; whole characters
    // only, so an emoji at the cut is kept or dropped, never split.
    QString text = PerceivedText::left(item.preview.toString(), labelLength);
    // The pair goes first, so that a Windows line break becomes one space. Replacing the line feed
    // alone first would leave the carriage return behind in the label.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString QueueBadgeRow::stateText(State state)
{
    switch (state) {
    case State::done:
        return QStringLiteral("Pasted");
    case State::failed:
        return QStringLiteral("Not pasted");
    case State::current:
        return QStringLiteral("Next: ") + keyHint() + QStringLiteral(" pastes it");
    case State::upcoming:
        break;
    }
    return QStringLiteral("Waiting");
}

void QueueBadgeRow::setState(State state)
{
    // An unchanged state causes no repaint and no screen reader event.
    if (state == m_state)
        return;
    m_state = state;
    update();
    // The description is the text made from the state, so it is what changes; the name, made of
    // place and label, stays the same.
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

// The current row's heavier weight can make the same text wider, so measuring and drawing must
// both take the font from here.
QFont QueueBadgeRow::labelFont() const
{
    QFont font = Theme::font(13, m_state == State::current ? QFont::Medium : QFont::Normal);
    font.setStrikeOut(m_state == State::done);
    return font;
}

QSize QueueBadgeRow::sizeHint() const
{
    // Room for the mark, its margins and 120 pixels of label: 10 + 26 + 10 + 120 + 10 = 176. The
    // kind symbol and the hint are not counted; they take their space from the label.
    return {sidePadding + markSide + spacing + 120 + sidePadding, rowHeight};
}

// A null rectangle means no hint, and both the label's width and the painting test for it.
// Otherwise the pill is sized to its text plus padding, set against the right margin and centred
// in height.
QRectF QueueBadgeRow::hintRect() const
{
    if (m_state != State::current)
        return {};
    const QFontMetricsF metrics(hintFont());
    const QSizeF size(metrics.horizontalAdvance(keyHint()) + 2 * hintPaddingX, metrics.height() + 2 * hintPaddingY);
    return QRectF(width() - sidePadding - size.width(), (rowHeight - size.height()) / 2, size.width(), size.height());
}

QRectF QueueBadgeRow::labelRect() const
{
    // The label starts at 10 + 26 + 10 = 46, or at 68 when a symbol of 12 and its gap of 10 come
    // before it.
    qreal left = sidePadding + markSide + spacing;
    if (!m_kindSymbol.isEmpty())
        left += kindSymbolSide + spacing;
    const QRectF hint = hintRect();
    const qreal right = hint.isNull() ? width() - sidePadding : hint.left() - spacing;
    // In a very narrow row the hint can reach past the label's left edge; the width is then held
    // at 0 instead of going negative.
    return QRectF(left, 0, std::max<qreal>(0, right - left), rowHeight);
}

// Computed afresh at each call, since the width available changes with the row's size, its state
// and the hint.
QString QueueBadgeRow::shownLabel() const
{
    return QFontMetricsF(labelFont()).elidedText(m_label, Qt::ElideRight, labelRect().width());
}

void QueueBadgeRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool done = m_state == State::done;
    const QColor dimmed = Theme::withOpacity(Theme::metadataText(), 0.4);

    // The background is painted first, so that the mark, label and hint lie on top of it.
    if (m_state == State::current) {
        const QRectF frame(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::glassRowHover());
        painter.drawRoundedRect(frame, 8, 8);
        // Inset by half the line width, so the border lies inside the row.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(255, 255, 255, qRound(255 * 0.10)), 0.5));
        // The line is 0.5 wide, hence the inset of 0.25; the radius shrinks by the same amount,
        // from 8 to 7.75, to keep the corners parallel to the background's.
        painter.drawRoundedRect(frame.adjusted(0.25, 0.25, -0.25, -0.25), 7.75, 7.75);
    }

    // Centred in height: (38 - 26) / 2 leaves 6 above and below. Dividing by 2.0 keeps a half
    // pixel should the sizes ever differ by an odd number.
    const QRectF mark(sidePadding, (rowHeight - markSide) / 2.0, markSide, markSide);
    const QString number = QString::number(m_index + 1);
    // Done and failed rows show a sign in place of the number; current and upcoming rows show
    // their place counted from one.
    switch (m_state) {
    case State::done:
        CheckDisc::paint(painter, mark);
        break;
    case State::failed:
        paintFailedMark(painter, mark);
        break;
    case State::current:
        painter.setPen(Qt::NoPen);
        // The desktop's selection colour stands in for the user's accent.
        painter.setBrush(QGuiApplication::palette().color(QPalette::Highlight));
        painter.drawEllipse(mark);
        painter.setFont(numberFont());
        painter.setPen(Qt::white);
        painter.drawText(mark, Qt::AlignCenter, number);
        break;
    case State::upcoming:
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Theme::metadataText(), 1));
        // Half the pen's width of 1 is taken off each side, so the outline stays within the same
        // 26 pixels as the filled discs.
        painter.drawEllipse(mark.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.setFont(numberFont());
        painter.drawText(mark, Qt::AlignCenter, number);
        break;
    }

    if (!m_kindSymbol.isEmpty()) {
        const QColor color = done ? dimmed : Theme::metadataText();
        // The pixmap is asked for with the screen's pixel ratio, so that it can be sharp on a
        // scaled display.
        const QPixmap symbol = SymbolIcons::pixmap(m_kindSymbol, QSize(kindSymbolSide, kindSymbolSide), color,
                                                   devicePixelRatioF());
        // The symbol starts at 36 + 10 = 46, the place where the label would start without one;
        // labelRect() moves the label along by the same amount.
        painter.drawPixmap(QPointF(mark.right() + spacing, (rowHeight - kindSymbolSide) / 2.0), symbol);
    }

    // A struck-through font draws its line in the text's colour: the dimmed
    // colour of a pasted item.
    painter.setFont(labelFont());
    painter.setPen(done ? dimmed : Theme::primaryText());
    painter.drawText(labelRect(), Qt::AlignLeft | Qt::AlignVCenter, shownLabel());

    const QRectF hint = hintRect();
    // The rectangle is null in every state but current, so this one test keeps the hint off the
    // other rows.
    if (!hint.isNull()) {
        GlassPill::paintBackground(painter, hint);
        painter.setFont(hintFont());
        painter.setPen(Theme::withOpacity(Theme::accent(), 0.8));
        painter.drawText(hint, Qt::AlignCenter, keyHint());
    }
}

} // namespace quorvane
