/*
 * Sizes, paints and hit-tests the entries of the picker's list, drawing rows instead of giving
 * each a widget. History items go through m_stamp, pins and snippets through m_listStamp, and both
 * are handed the row's current state at each call. A history row may first be sized by an
 * estimate; painting it measures it and, if the height differs, has the list lay out again.
 * Painting, button places, tooltips and keyboard controls all start from rowRect, so what is drawn
 * and what is hit stay in step.
 */
#include "picker/PickerRowDelegate.h"

#include "ai/ItemAiRequests.h"
#include "ai/SnippetTranslateProgress.h"

#include "ui/GlassSeparator.h"
#include "ui/Theme.h"
#include "picker/PickerListModel.h"
#include "picker/PickerListView.h"
#include "picker/state/PickerNavState.h"
#include "ui/PickerPainting.h"
#include "picker/PickerViewModel.h"
#include "picker/RowHoverFades.h"
#include "store/ClipboardManager.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

constexpr int kRowRadius = 8;

// Used both to size a header and to draw it, so the height follows a change of font.
QFont headerFont()
{
    return Theme::font(11, QFont::Medium);
}

int lineHeight(const QFont& font)
{
    return QFontMetrics(font).height();
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace

PickerRowDelegate::PickerRowDelegate(PickerViewModel& model, PickerListView& list)
    : m_model(model)
    , m_list(list)
{
    // The history stamp takes its time from the manager's clock, so that clock must live as long
    // as this delegate.
    m_stamp.setClock(&model.manager().clock());
}

QRect PickerRowDelegate::rowRect(const QRect& entryRect)
{
    // The gap between rows lies at the bottom of each entry. rowHeight adds rowGap for it and this
    // takes it off again, which leaves the row exactly its measured height.
    return entryRect.adjusted(listInset, 0, -listInset, -rowGap);
}

ListRowLook PickerRowDelegate::listRowLook(const PickerListEntry& entry) const
{
    // The entry must hold a row. Headers, separators and the like have none, so callers test for
    // that first.
    const NavigableRow& row = *entry.row;
    ListRowLook look;
    look.isKeyboardHighlighted = m_model.isKeyboardHighlighted(entry.navigableIndex);
    look.buttons = m_model.rowButtons(row);
    if (const QuickPin* pin = row.pin())
        look.isSuggested = m_model.manager().isSuggestedContent(pin->content);
    look.snippet.index = entry.position;
    look.snippet.showsDigit = entry.showsDigit;
    // shared() may be null, so it is tested before use. Progress is worked out only while some
    // snippet is being translated.
    if (const PinnedSnippet* snippet = row.snippet(); snippet && ItemAiRequests::shared()) {
        if (const auto translating = ItemAiRequests::shared()->translatingSnippet())
            look.snippet.translateProgress =
                snippetTranslateProgress(*snippet, TranslatingSnippet{translating->id, translating->target});
    }
    return look;
}

int PickerRowDelegate::rowHeight(const PickerListEntry& entry) const
{
    const NavigableRow& row = *entry.row;
    // A history item may get an estimate, since measuring tens of thousands of them up front would
    // be slow. Pins and snippets have their height worked out at once, from the same look they are
    // painted with.
    if (const ClipboardItem* item = row.item()) {
        const int width = historyRowWidth();
        if (const qsizetype index = m_rowHeights.indexOf(*item); index >= 0)
            return shownItemHeight(index, *item, width) + rowGap;
        // For an item that m_rowHeights does not hold: the stamp's height at this width if it has
        // one, else its estimate.
        return m_stamp.knownHeight(*item, width).value_or(m_stamp.estimatedHeight(*item)) + rowGap;
    }
    return m_listStamp.height(row, listRowLook(entry), historyRowWidth()) + rowGap;
}

void PickerRowDelegate::forgetRows(const QList<ClipboardItem>& history, bool filterOnly)
{
    // Done on every call, before the early return, because the pins and snippets may have changed
    // even where the history's rows can stay.
    m_listStamp.invalidate();
    if (m_rowHeights.reset(history, filterOnly))
        return;
    const PickerListModel& model = m_list.listModel();
    // Maps an item's id to its entry, so each id asked about below costs one lookup and not a walk
    // over all rows. The pointers lead into the model and are good only within this call.
    QHash<QUuid, const PickerListEntry*> offered;
    offered.reserve(model.rowCount());
    for (int row = 0; row < model.rowCount(); ++row)
        if (const PickerListEntry* entry = model.entry(row); entry->row && entry->row->item())
            offered.insert(entry->row->rowId(), entry);
    m_stamp.keepOnly([&](const QUuid& id) {
        // Left empty for an id the list no longer offers. For the others the state is asked for
        // again, as the row's position and keyboard index may have moved.
        HistoryRowStamp::Shown shown;
        if (const PickerListEntry* entry = offered.value(id)) {
            shown.item = entry->row->item();
            shown.state = m_model.itemRowState(*shown.item, entry->position, entry->navigableIndex);
            shown.features = m_model.features();
        }
        return shown;
    });
    // The heights kept are found again by each row's new place as the
    // rows are laid out.
}

int PickerRowDelegate::shownItemHeight(qsizetype index, const ClipboardItem& item, int width) const
{
    // Heights hold for one width only. When the width changes, the table is refilled with what the
    // stamp knows at the new one.
    if (m_rowHeights.width() != width)
        m_rowHeights.setWidth(width, [this, width](const ClipboardItem& other) {
            // -1 marks a row not measured at this width, which is why a height counts below only
            // from 0 up.
            return m_stamp.knownHeight(other, width).value_or(-1);
        });
    const int measured = m_rowHeights.measured(index);
    return measured >= 0 ? measured : m_stamp.estimatedHeightOfKind(m_rowHeights.kind(index, item));
}

QSize PickerRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const PickerListEntry* entry = m_list.listModel().entry(index.row());
    // An index without an entry gets an invalid size here, and paint draws nothing for it.
    if (!entry)
        return {};
    const int width = m_list.viewport()->width();
    switch (entry->kind) {
    case PickerListEntry::Kind::pinnedHeader:
    case PickerListEntry::Kind::snippetHeader:
        // 2 above the text and 4 below it. paintHeader takes the same amounts off its rectangle,
        // so the two must change together.
        return {width, 2 + lineHeight(headerFont()) + 4};
    case PickerListEntry::Kind::separator:
        return {width, 5};
    case PickerListEntry::Kind::emptyState:
        // The text wraps within the inset width, which must be the width paint gives it or the
        // height would not fit.
        return {width, PickerPainting::emptyStateHeight(entry->emptyState, width - 2 * listInset)};
    case PickerListEntry::Kind::row:
        return {width, rowHeight(*entry)};
    case PickerListEntry::Kind::addSnippetButton:
    case PickerListEntry::Kind::addSnippetForm:
        // A widget of the list's own lies there; the entry makes its room.
        return {width, m_list.entryWidgetHeight(*entry) + rowGap};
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
        // Inset by 2 * listInset on each side, hence 4 * listInset off the width.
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
        // The keyboard's control is passed on only for the row the keyboard is on; the other rows
        // get none.
        paintRow(p, option.rect, *entry, index.row() == m_list.hoveredRow(),
                 index.row() == m_list.keyboardRow() ? m_list.keyboardControl() : std::nullopt);
        break;
    // The list's own widget covers this entry and draws itself.
    case PickerListEntry::Kind::addSnippetButton:
    case PickerListEntry::Kind::addSnippetForm:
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
    // Starts 9 + 4 = 13 to the right of the content's edge, clear of the symbol.
    const QRect title = content.adjusted(int(symbolSize) + 4, 0, 0, 0);
    p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
               pinned ? QStringLiteral("Pinned") : QStringLiteral("From your snippets"));
    p.setFont(Theme::Typography::metadata());
    p.setPen(Theme::metadataText());
    // Drawn at the right end of the full content rectangle, on the same line as the title.
    p.drawText(content, Qt::AlignRight | Qt::AlignVCenter, QString::number(entry.count));
    p.restore();
}

void PickerRowDelegate::paintRow(QPainter& p, const QRect& entryRect, const PickerListEntry& entry, bool hovered,
                                 const std::optional<RowControl>& keyed) const
{
    const QRect row = rowRect(entryRect);
    const NavigableRow& navRow = *entry.row;
    // The button the keyboard is on is drawn as the pointer would light it.
    const QPoint pointer = keyed ? keyed->rect.center() : m_list.hoverPos();
    // A row with a keyboard control counts as hovered, so that its buttons are drawn even with the
    // pointer elsewhere.
    hovered = hovered || keyed;
    if (navRow.item()) {
        paintItemRow(p, row, entry, hovered, pointer);
    } else {
        const ListRowLook look = listRowLook(entry);
        // Set while the row's hover look is fading in or out. The point (-1, -1) passed for a row
        // no longer hovered lies outside it, so no button lights up while it fades.
        const std::optional<RowHoverFades::Look> fading = m_list.hoverFades().look(navRow.rowId());
        // A keyboard-lit row is lit whatever the pointer does.
        if (fading && !look.isKeyboardHighlighted)
            m_listStamp.paintFading(p, row, navRow, look, *fading, hovered ? pointer : QPoint(-1, -1));
        else
            m_listStamp.paint(p, row, navRow, look, hovered, pointer);
    }
    // Drawn last, so the row cannot cover it.
    if (keyed)
        paintKeyboardRing(p, keyed->rect);
}

void PickerRowDelegate::paintKeyboardRing(QPainter& p, const QRect& control)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Theme::accent(), 1.5));
    // The outline runs 1.5 outside the control and is 1.5 wide, so it covers 0.75 to 2.25 beyond
    // the edge and leaves the control itself clear. A control of 20 by 20 gets a frame of 23 by
    // 23.
    p.drawRoundedRect(QRectF(control).adjusted(-1.5, -1.5, 1.5, 1.5), 6, 6);
    p.restore();
}

int PickerRowDelegate::historyRowWidth() const
{
    // The same width rowRect leaves of an entry as wide as the viewport. Measuring at any other
    // width could give a height that does not fit the row drawn.
    return m_list.viewport()->width() - 2 * listInset;
}

// Replaces a history row's estimated height by its real one, and returns true only if the list had
// been showing another height and was told of the change. Rows of other kinds, and entries without
// a row, return false.
bool PickerRowDelegate::measureRow(int row) const
{
    const PickerListEntry* entry = m_list.listModel().entry(row);
    const ClipboardItem* item = entry && entry->row ? entry->row->item() : nullptr;
    if (!item)
        return false;
    const int width = historyRowWidth();
    const qsizetype index = m_rowHeights.indexOf(*item);
    int shown;
    if (index >= 0) {
        // Taken before measuring, since setMeasured would overwrite the estimate to compare with.
        // The call also brings m_rowHeights to this width, so it must come before the measured()
        // test below.
        shown = shownItemHeight(index, *item, width);
        // A row measured once stops here. The repaint that follows a new layout therefore does not
        // ask for yet another one.
        if (m_rowHeights.measured(index) >= 0)
            return false;
    } else {
        // The stamp has measured this item at this width, so sizeHint has been giving the real
        // height.
        if (m_stamp.knownHeight(*item, width))
            return false;
        shown = m_stamp.estimatedHeight(*item);
    }
    // Known already when another row of the same item was measured.
    const int height = m_stamp.height(*item, m_model.itemRowState(*item, entry->position, entry->navigableIndex),
                                      m_model.features(), width);
    if (index >= 0)
        m_rowHeights.setMeasured(index, height);
    // The estimate was right, and the layout can stand. If 40 was estimated and 52 measured, the
    // list is told.
    if (height == shown)
        return false;
    // Painting is const but emitting a signal is not, hence the cast.
    Q_EMIT const_cast<PickerRowDelegate*>(this)->sizeHintChanged(m_list.listModel().index(row));
    return true;
}

void PickerRowDelegate::paintItemRow(QPainter& p, const QRect& row, const PickerListEntry& entry, bool hovered,
                                     const QPoint& pointer) const
{
    const ClipboardItem& item = *entry.row->item();
    const ClipboardItemRowState state = m_model.itemRowState(item, entry.position, entry.navigableIndex);
    // Looked up by the item's id, so the fade stays with its item when rows move.
    const std::optional<RowHoverFades::Look> fading = m_list.hoverFades().look(item.id);
    // A selected or keyboard-lit row is lit whatever the pointer does.
    if (fading && !state.isSelected && !state.isKeyboardHighlighted)
        m_stamp.paintFading(p, row, item, state, m_model.features(), *fading, hovered ? pointer : QPoint(-1, -1));
    else
        m_stamp.paint(p, row, item, state, m_model.features(), hovered, pointer);
    // Asked for from painting, so a row with a running clock that is not painted asks for no tick.
    if (m_stamp.showsRunningClock())
        m_list.scheduleClockTick();
    // Drawn over the finished row, or the row's background would hide it.
    if (m_model.actionHighlightId() == item.id)
        paintActionOutline(p, row);
}

void PickerRowDelegate::paintActionOutline(QPainter& p, const QRect& row)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // Inset by 1 so that the final stroke, 2 wide, ends exactly at the row's edge.
    const QRectF frame = QRectF(row).adjusted(1, 1, -1, -1);
    // A soft glow first: wide strokes that fade outwards.
    for (int i = 4; i >= 1; --i) {
        // From wide and faint to narrow and strong: i = 4 gives a width of 12 at alpha 0.072, i =
        // 1 a width of 4.5 at 0.288. The strokes share one centre line and add up there, so the
        // glow is strongest at the frame.
        p.setPen(QPen(withAlpha(Theme::success(), 0.6 * 0.12 * (5 - i)), 2 + i * 2.5));
        p.drawRoundedRect(frame, kRowRadius, kRowRadius);
    }
    p.setPen(QPen(Theme::success(), 2));
    p.drawRoundedRect(frame, kRowRadius, kRowRadius);
    p.restore();
}

// Worked out from the same rectangle and state as painting, so the answer holds for the row as it
// would be drawn now. Entries without a row have no buttons.
std::optional<QRect> PickerRowDelegate::buttonRect(const PickerListEntry& entry, const QRect& entryRect,
                                                   RowButton button) const
{
    if (!entry.row)
        return std::nullopt;
    if (const ClipboardItem* item = entry.row->item())
        return m_stamp.buttonRect(rowRect(entryRect), *item,
                                  m_model.itemRowState(*item, entry.position, entry.navigableIndex),
                                  m_model.features(), button);
    return m_listStamp.buttonRect(rowRect(entryRect), *entry.row, listRowLook(entry), button);
}

std::optional<RowButton> PickerRowDelegate::buttonAt(const PickerListEntry& entry, const QRect& entryRect,
                                                     const QPoint& pos) const
{
    if (!entry.row)
        return std::nullopt;
    if (entry.row->item()) {
        // A history row has parts besides its buttons, so the part under the point is found first
        // and its button, if any, is the answer.
        const HistoryRowStamp::Part part = itemPartAt(entry, entryRect, pos);
        return part.button;
    }
    return m_listStamp.buttonAt(rowRect(entryRect), *entry.row, listRowLook(entry), pos);
}

std::optional<QRect> PickerRowDelegate::itemPartRect(const PickerListEntry& entry, const QRect& entryRect,
                                                    HistoryRowStamp::Part::Kind kind) const
{
    // Label chips and the like belong to history items; pins and snippets have none.
    if (!entry.row || !entry.row->item())
        return std::nullopt;
    const ClipboardItem& item = *entry.row->item();
    return m_stamp.partRect(rowRect(entryRect), item, m_model.itemRowState(item, entry.position, entry.navigableIndex),
                            m_model.features(), kind);
}

HistoryRowStamp::Part PickerRowDelegate::itemPartAt(const PickerListEntry& entry, const QRect& entryRect,
                                                    const QPoint& pos) const
{
    // A default Part stands for nothing hit, so callers need not test the kind of row first.
    if (!entry.row || !entry.row->item())
        return {};
    const ClipboardItem& item = *entry.row->item();
    return m_stamp.partAt(rowRect(entryRect), item, m_model.itemRowState(item, entry.position, entry.navigableIndex),
                          m_model.features(), pos);
}

std::optional<QString> PickerRowDelegate::toolTipAt(const PickerListEntry& entry, const QRect& entryRect,
                                                    const QPoint& pos) const
{
    // Headers, separators and the add-snippet entries have no row, and so no tooltip.
    if (!entry.row)
        return std::nullopt;
    // A history row names its own parts, as its widget does.
    if (const ClipboardItem* item = entry.row->item())
        return m_stamp.toolTipAt(rowRect(entryRect), *item,
                                 m_model.itemRowState(*item, entry.position, entry.navigableIndex),
                                 m_model.features(), pos);
    return m_listStamp.toolTipAt(rowRect(entryRect), *entry.row, listRowLook(entry), pos);
}

// Lists what the keyboard can step through on a row: for a history item the label chip and the
// translation settings first, then the buttons from left to right. An entry without a row gives an
// empty list.
QList<RowControl> PickerRowDelegate::controls(const PickerListEntry& entry, const QRect& entryRect) const
{
    QList<RowControl> out;
    if (!entry.row)
        return out;
    // Each control is named by the help its pointer would show there.
    const auto add = [&](RowControl::Kind kind, std::optional<RowButton> button, const std::optional<QRect>& rect) {
        // A part the row does not show has no rectangle and is left out, so the keyboard cannot
        // land on it.
        if (!rect)
            return;
        // Read at the centre of the control. A control without a tooltip gets an empty name.
        const std::optional<QString> name = toolTipAt(entry, entryRect, rect->center());
        out.append({kind, button, name.value_or(QString()), *rect});
    };
    if (entry.row->item()) {
        add(RowControl::Kind::labelChip, std::nullopt,
            itemPartRect(entry, entryRect, HistoryRowStamp::Part::Kind::labelChip));
        add(RowControl::Kind::translationSettings, std::nullopt,
            itemPartRect(entry, entryRect, HistoryRowStamp::Part::Kind::translationSettings));
    }
    // Collected with their places first, because rowButtons gives the order of the offer, which
    // need not be the order on screen.
    QList<std::pair<QRect, RowButton>> buttons;
    for (const RowButton button : m_model.rowButtons(*entry.row))
        if (const std::optional<QRect> rect = buttonRect(entry, entryRect, button))
            buttons.append({*rect, button});
    // Sorted by left edge, so stepping with the keyboard follows what the eye sees.
    std::sort(buttons.begin(), buttons.end(),
              [](const auto& a, const auto& b) { return a.first.left() < b.first.left(); });
    for (const auto& [rect, button] : buttons)
        add(RowControl::Kind::button, button, rect);
    return out;
}

} // namespace quorvane
