#include "picker/PickerRowDelegate.h"

#include "ui/GlassSeparator.h"
#include "ui/Theme.h"
#include "picker/InlineCodeText.h"
#include "picker/PickerListModel.h"
#include "picker/PickerListView.h"
#include "picker/PickerNavState.h"
#include "picker/PickerPainting.h"
#include "picker/PickerViewModel.h"
#include "picker/RowHoverFades.h"
#include "picker/rows/InlinePreview.h"
#include "picker/rows/StyledTextLayout.h"
#include "store/ClipboardManager.h"
#include "store/RelativeTime.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvane {

namespace {

constexpr int kRowPaddingY = 8;
constexpr int kTextGap = 10;       // between the leading box and the text
constexpr int kButtonSpacing = 2;
constexpr int kButtonStripPad = 3;
constexpr int kRowRadius = 8;
constexpr int kPinLineLimit = 2;
constexpr qreal kPinLineSpacing = 2;

QFont metaFont()
{
    return Theme::Typography::caption();
}

QFont headerFont()
{
    return Theme::font(11, QFont::Medium);
}

QFont snippetTitleFont()
{
    return Theme::font(13, QFont::DemiBold);
}

int lineHeight(const QFont& font)
{
    return QFontMetrics(font).height();
}

QString oneLine(QString text)
{
    for (QChar& c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    return text.simplified();
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

void paintLeadingBox(QPainter& p, const QRect& box, const QImage& thumbnail, const QString& symbol,
                     qreal symbolRotation = 0)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(box), 6, 6);
    p.fillPath(shape, Theme::glassBadgeFill());
    if (!thumbnail.isNull()) {
        p.setClipPath(shape);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF fitted = QSizeF(thumbnail.size()).scaled(QSizeF(box.size()), Qt::KeepAspectRatioByExpanding);
        const QRectF target(box.center().x() + 1 - fitted.width() / 2, box.center().y() + 1 - fitted.height() / 2,
                            fitted.width(), fitted.height());
        p.drawImage(target, thumbnail);
    } else {
        PickerPainting::drawSymbol(p, symbol, QRectF(box), 16, Theme::subtleText(), symbolRotation);
    }
    p.restore();
}

} // namespace

PickerRowDelegate::PickerRowDelegate(PickerViewModel& model, PickerListView& list)
    : m_model(model)
    , m_list(list)
{
    m_stamp.setClock(&model.manager().clock());
}

StyledText PickerRowDelegate::pinText(const QString& content)
{
    const InlineCodeText parsed = InlineCodeText::parse(ClipboardItem::textPreview(content));
    StyledText styled;
    int cursor = 0;
    for (const InlineCodeText::Span& span : parsed.codeSpans) {
        styled.append({parsed.text.mid(cursor, span.start - cursor), FontRole::body, ColorRole::primaryText, {}});
        InlinePreview::appendCodeSpan(styled, parsed.text.mid(span.start, span.length));
        cursor = span.start + span.length;
    }
    styled.append({parsed.text.mid(cursor), FontRole::body, ColorRole::primaryText, {}});
    return styled;
}

QRect PickerRowDelegate::rowRect(const QRect& entryRect)
{
    return entryRect.adjusted(listInset, 0, -listInset, -rowGap);
}

QList<QRect> PickerRowDelegate::buttonRects(const QRect& row, int count)
{
    QList<QRect> rects;
    if (count <= 0)
        return rects;
    const int stripWidth = count * buttonSize + (count - 1) * kButtonSpacing + 2 * kButtonStripPad;
    int x = row.right() - 8 - stripWidth + 1 + kButtonStripPad;
    const int y = row.center().y() - buttonSize / 2 + 1;
    for (int i = 0; i < count; ++i) {
        rects.append(QRect(x, y, buttonSize, buttonSize));
        x += buttonSize + kButtonSpacing;
    }
    return rects;
}

int PickerRowDelegate::rowHeight(const PickerListEntry& entry) const
{
    const NavigableRow& row = *entry.row;
    int content = 0;
    switch (row.kind()) {
    case NavigableRow::Kind::item:
        return m_stamp.knownHeight(*row.item(), historyRowWidth()).value_or(m_stamp.estimatedHeight(*row.item()))
            + rowGap;
    case NavigableRow::Kind::pin:
        content = int(StyledTextLayout::reservedHeight(kPinLineLimit, kPinLineSpacing));
        break;
    case NavigableRow::Kind::snippet:
        content = lineHeight(snippetTitleFont()) + 2 + lineHeight(metaFont());
        break;
    }
    return kRowPaddingY + std::max(leadingSize, content) + kRowPaddingY + rowGap;
}

QSize PickerRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const PickerListEntry* entry = m_list.listModel().entry(index.row());
    if (!entry)
        return {};
    const int width = m_list.viewport()->width();
    switch (entry->kind) {
    case PickerListEntry::Kind::pinnedHeader:
    case PickerListEntry::Kind::snippetHeader:
        return {width, 2 + lineHeight(headerFont()) + 4};
    case PickerListEntry::Kind::separator:
        return {width, 5};
    case PickerListEntry::Kind::emptyState:
        return {width, PickerPainting::emptyStateHeight(entry->emptyState, width - 2 * listInset)};
    case PickerListEntry::Kind::row:
        return {width, rowHeight(*entry)};
    }
    return {};
}

void PickerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const PickerListEntry* entry = m_list.listModel().entry(index.row());
    if (!entry)
        return;
    QPainter& p = *painter;
    switch (entry->kind) {
    case PickerListEntry::Kind::pinnedHeader:
    case PickerListEntry::Kind::snippetHeader:
        paintHeader(p, option.rect, *entry);
        break;
    case PickerListEntry::Kind::separator:
        GlassSeparator::paint(p, option.rect.left() + 2 * listInset, option.rect.top() + 2,
                              option.rect.width() - 4 * listInset);
        break;
    case PickerListEntry::Kind::emptyState:
        PickerPainting::paintEmptyState(p, option.rect.adjusted(listInset, 0, -listInset, 0), entry->emptyState);
        break;
    case PickerListEntry::Kind::row:
        // A row shown for the first time takes its real height; the list
        // lays out again and paints it once more.
        measureRow(index.row());
        paintRow(p, option.rect, *entry, index.row() == m_list.hoveredRow());
        break;
    }
}

void PickerRowDelegate::paintHeader(QPainter& p, const QRect& rect, const PickerListEntry& entry) const
{
    const bool pinned = entry.kind == PickerListEntry::Kind::pinnedHeader;
    const QRect content = rect.adjusted(listInset + 14, 2, -(listInset + 14), -4);
    const qreal symbolSize = 9;
    PickerPainting::drawSymbol(p, pinned ? QStringLiteral("pin.fill") : QStringLiteral("text.quote"),
                               QRectF(content.left(), content.top(), symbolSize, content.height()), symbolSize,
                               Theme::subtleText(), pinned ? 45 : 0);
    p.save();
    p.setFont(headerFont());
    p.setPen(Theme::subtleText());
    const QRect title = content.adjusted(int(symbolSize) + 4, 0, 0, 0);
    p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
               pinned ? QStringLiteral("Pinned") : QStringLiteral("From your snippets"));
    p.setFont(Theme::Typography::metadata());
    p.setPen(Theme::metadataText());
    p.drawText(content, Qt::AlignRight | Qt::AlignVCenter, QString::number(entry.count));
    p.restore();
}

void PickerRowDelegate::paintRow(QPainter& p, const QRect& entryRect, const PickerListEntry& entry,
                                 bool hovered) const
{
    const QRect row = rowRect(entryRect);
    const NavigableRow& navRow = *entry.row;
    if (navRow.item()) {
        paintItemRow(p, row, entry, hovered);
        return;
    }

    // While the pointer comes or goes, the light and the buttons fade.
    const std::optional<RowHoverFades::Look> fading = m_list.hoverFades().look(navRow.rowId());
    const qreal light = fading ? fading->background : (hovered ? 1.0 : 0.0);
    const qreal buttonsShown = fading ? fading->buttons : (hovered ? 1.0 : 0.0);

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(row), kRowRadius, kRowRadius);
    if (m_model.isKeyboardHighlighted(entry.navigableIndex))
        p.fillPath(shape, Theme::glassRowSelected());
    else if (light > 0)
        p.fillPath(shape, Theme::withOpacity(Theme::glassRowHover(), light));
    p.restore();

    const QList<RowButton> buttons = buttonsShown > 0 ? m_model.rowButtons(navRow) : QList<RowButton>();
    const QList<QRect> buttonBoxes = buttonRects(row, int(buttons.size()));
    int trailing = 0;
    // The text keeps clear of the buttons only while they are fully there.
    if (!buttonBoxes.isEmpty() && (hovered || buttonsShown >= 1))
        trailing = row.right() - buttonBoxes.first().left() + kButtonStripPad + 4;

    switch (navRow.kind()) {
    case NavigableRow::Kind::item:
        break;
    case NavigableRow::Kind::pin:
        paintPinBody(p, row, *navRow.pin(), trailing);
        break;
    case NavigableRow::Kind::snippet:
        paintSnippetBody(p, row, *navRow.snippet(), entry.showsDigit, entry.position, trailing);
        break;
    }

    if (!buttons.isEmpty()) {
        p.save();
        p.setOpacity(buttonsShown);
        if (fading && fading->buttonScale != 1) {
            const QPointF centre = QRectF(QRect(buttonBoxes.first().topLeft(), buttonBoxes.last().bottomRight())).center();
            p.translate(centre);
            p.scale(fading->buttonScale, fading->buttonScale);
            p.translate(-centre);
        }
        paintButtons(p, row, buttons);
        p.restore();
    }
}

int PickerRowDelegate::historyRowWidth() const
{
    return m_list.viewport()->width() - 2 * listInset;
}

bool PickerRowDelegate::measureRow(int row) const
{
    const PickerListEntry* entry = m_list.listModel().entry(row);
    const ClipboardItem* item = entry && entry->row ? entry->row->item() : nullptr;
    const int width = historyRowWidth();
    if (!item || m_stamp.knownHeight(*item, width))
        return false;
    const int estimate = m_stamp.estimatedHeight(*item);
    if (m_stamp.height(*item, m_model.itemRowState(*item, entry->position, entry->navigableIndex),
                       m_model.offeredActions(*entry->row), width)
        == estimate)
        return false;
    Q_EMIT const_cast<PickerRowDelegate*>(this)->sizeHintChanged(m_list.listModel().index(row));
    return true;
}

void PickerRowDelegate::paintItemRow(QPainter& p, const QRect& row, const PickerListEntry& entry, bool hovered) const
{
    const ClipboardItem& item = *entry.row->item();
    const ClipboardItemRowState state = m_model.itemRowState(item, entry.position, entry.navigableIndex);
    const std::optional<RowHoverFades::Look> fading = m_list.hoverFades().look(item.id);
    // A selected or keyboard-lit row is lit whatever the pointer does.
    if (fading && !state.isSelected && !state.isKeyboardHighlighted)
        m_stamp.paintFading(p, row, item, state, m_model.offeredActions(*entry.row), *fading,
                            hovered ? m_list.hoverPos() : QPoint(-1, -1));
    else
        m_stamp.paint(p, row, item, state, m_model.offeredActions(*entry.row), hovered, m_list.hoverPos());
    if (m_stamp.showsRunningClock())
        m_list.scheduleClockTick();
    if (m_model.actionHighlightId() == item.id)
        paintActionOutline(p, row);
}

void PickerRowDelegate::paintPinBody(QPainter& p, const QRect& row, const QuickPin& pin, int trailingReserve) const
{
    const QRect box(row.left() + rowPadding, row.center().y() - leadingSize / 2 + 1, leadingSize, leadingSize);
    paintLeadingBox(p, box, QImage(), QStringLiteral("pin.fill"), 45);
    const int left = box.right() + 1 + kTextGap;
    const int width = std::max(row.right() - rowPadding - trailingReserve - left, 20);
    StyledTextLayout text(pinText(pin.content), kPinLineLimit, kPinLineSpacing);
    text.layout(width);
    // A pin row has no second line of its own: its text sits in the middle.
    text.paint(p, QPointF(left, row.top() + (row.height() - text.height()) / 2));
}

void PickerRowDelegate::paintSnippetBody(QPainter& p, const QRect& row, const PinnedSnippet& snippet, bool showsDigit,
                                         int position, int trailingReserve) const
{
    const QRect box(row.left() + rowPadding, row.center().y() - leadingSize / 2 + 1, leadingSize, leadingSize);
    if (showsDigit) {
        paintLeadingBox(p, box, QImage(), QString());
        p.save();
        p.setFont(Theme::Typography::badge());
        p.setPen(Theme::subtleText());
        p.drawText(box, Qt::AlignCenter, QString::number(position + 1));
        p.restore();
    } else {
        paintLeadingBox(p, box, QImage(), QStringLiteral("text.quote"));
    }

    const int left = box.right() + 1 + kTextGap;
    const int width = std::max(row.right() - rowPadding - trailingReserve - left, 20);
    const QString title = oneLine(snippet.title.isEmpty() ? snippet.content : snippet.title);
    const QString detail = snippet.title.isEmpty() ? QString() : oneLine(snippet.content.left(400));
    const int titleHeight = lineHeight(snippetTitleFont());
    const int metaHeight = lineHeight(metaFont());
    const int top = row.top() + (row.height() - (titleHeight + 2 + metaHeight)) / 2;
    p.save();
    p.setFont(snippetTitleFont());
    p.setPen(Theme::primaryText());
    p.drawText(QRect(left, top, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(snippetTitleFont()).elidedText(title, Qt::ElideRight, width));
    p.setFont(metaFont());
    p.setPen(Theme::subtleText());
    p.drawText(QRect(left, top + titleHeight + 2, width, metaHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(metaFont()).elidedText(detail, Qt::ElideRight, width));
    p.restore();
}

void PickerRowDelegate::paintButtons(QPainter& p, const QRect& row, const QList<RowButton>& buttons) const
{
    const QList<QRect> boxes = buttonRects(row, int(buttons.size()));
    const QRect strip = QRect(boxes.first().topLeft(), boxes.last().bottomRight())
                            .adjusted(-kButtonStripPad, -kButtonStripPad, kButtonStripPad, kButtonStripPad);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF stripF(strip);
    QPainterPath capsule;
    capsule.addRoundedRect(stripF, stripF.height() / 2, stripF.height() / 2);
    p.fillPath(capsule, Theme::glassActionContainer());
    p.setPen(QPen(Theme::glassSeparator(), 0.5));
    p.drawPath(capsule);
    const QPoint pointer = m_list.hoverPos();
    for (int i = 0; i < buttons.size(); ++i) {
        const bool under = boxes.at(i).contains(pointer);
        const bool destructive = buttons.at(i) == RowButton::remove;
        QColor color = under ? Theme::primaryText() : Theme::metadataText();
        if (under && destructive)
            color = Theme::danger();
        if (under) {
            QPainterPath dot;
            dot.addEllipse(QRectF(boxes.at(i)).adjusted(1, 1, -1, -1));
            p.fillPath(dot, Theme::glassRowHover());
        }
        PickerPainting::drawSymbol(p, rowButtonSymbol(buttons.at(i)), QRectF(boxes.at(i)), 14, color);
    }
    p.restore();
}

void PickerRowDelegate::paintActionOutline(QPainter& p, const QRect& row)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const QRectF frame = QRectF(row).adjusted(1, 1, -1, -1);
    // A soft glow first: wide strokes that fade outwards.
    for (int i = 4; i >= 1; --i) {
        p.setPen(QPen(withAlpha(Theme::success(), 0.6 * 0.12 * (5 - i)), 2 + i * 2.5));
        p.drawRoundedRect(frame, kRowRadius, kRowRadius);
    }
    p.setPen(QPen(Theme::success(), 2));
    p.drawRoundedRect(frame, kRowRadius, kRowRadius);
    p.restore();
}

std::optional<QRect> PickerRowDelegate::itemActionRect(const PickerListEntry& entry, const QRect& entryRect,
                                                       ItemRowModel::Action action) const
{
    const ClipboardItem& item = *entry.row->item();
    return m_stamp.actionRect(rowRect(entryRect), item,
                              m_model.itemRowState(item, entry.position, entry.navigableIndex),
                              m_model.offeredActions(*entry.row), action);
}

namespace {

constexpr ItemRowModel::Action kBarActions[] = {
    ItemRowModel::Action::preview,     ItemRowModel::Action::pin,       ItemRowModel::Action::saveSnippet,
    ItemRowModel::Action::pastePlain,  ItemRowModel::Action::extractText, ItemRowModel::Action::pickColor,
    ItemRowModel::Action::removeBackground, ItemRowModel::Action::remove,
};

} // namespace

std::optional<QRect> PickerRowDelegate::buttonRect(const PickerListEntry& entry, const QRect& entryRect,
                                                   RowButton button) const
{
    if (!entry.row)
        return std::nullopt;
    if (entry.row->item()) {
        for (const ItemRowModel::Action action : kBarActions)
            if (m_model.rowButtonFor(*entry.row, action) == button)
                return itemActionRect(entry, entryRect, action);
        return std::nullopt;
    }
    const QList<RowButton> buttons = m_model.rowButtons(*entry.row);
    const qsizetype at = buttons.indexOf(button);
    if (at < 0)
        return std::nullopt;
    return buttonRects(rowRect(entryRect), int(buttons.size())).at(at);
}

std::optional<RowButton> PickerRowDelegate::buttonAt(const PickerListEntry& entry, const QRect& entryRect,
                                                     const QPoint& pos) const
{
    if (!entry.row)
        return std::nullopt;
    if (entry.row->item()) {
        const HistoryRowStamp::Part part = itemPartAt(entry, entryRect, pos);
        return part.action ? m_model.rowButtonFor(*entry.row, *part.action) : std::nullopt;
    }
    const QList<RowButton> buttons = m_model.rowButtons(*entry.row);
    const QList<QRect> boxes = buttonRects(rowRect(entryRect), int(buttons.size()));
    for (int i = 0; i < boxes.size(); ++i)
        if (boxes.at(i).contains(pos))
            return buttons.at(i);
    return std::nullopt;
}

std::optional<QRect> PickerRowDelegate::itemPartRect(const PickerListEntry& entry, const QRect& entryRect,
                                                    HistoryRowStamp::Part::Kind kind) const
{
    if (!entry.row || !entry.row->item())
        return std::nullopt;
    const ClipboardItem& item = *entry.row->item();
    return m_stamp.partRect(rowRect(entryRect), item, m_model.itemRowState(item, entry.position, entry.navigableIndex),
                            m_model.offeredActions(*entry.row), kind);
}

HistoryRowStamp::Part PickerRowDelegate::itemPartAt(const PickerListEntry& entry, const QRect& entryRect,
                                                    const QPoint& pos) const
{
    if (!entry.row || !entry.row->item())
        return {};
    const ClipboardItem& item = *entry.row->item();
    return m_stamp.partAt(rowRect(entryRect), item, m_model.itemRowState(item, entry.position, entry.navigableIndex),
                          m_model.offeredActions(*entry.row), pos);
}

std::optional<QString> PickerRowDelegate::toolTipAt(const PickerListEntry& entry, const QRect& entryRect,
                                                    const QPoint& pos) const
{
    if (!entry.row)
        return std::nullopt;
    // A history row names its own parts, as its widget does.
    if (const ClipboardItem* item = entry.row->item())
        return m_stamp.toolTipAt(rowRect(entryRect), *item,
                                 m_model.itemRowState(*item, entry.position, entry.navigableIndex),
                                 m_model.offeredActions(*entry.row), pos);
    const std::optional<RowButton> button = buttonAt(entry, entryRect, pos);
    if (!button)
        return std::nullopt;
    const QuickPin* pin = entry.row->pin();
    return rowButtonToolTip(*button, pin && m_model.manager().isSuggestedContent(pin->content));
}

} // namespace quorvane
