#include "picker/HistoryRowStamp.h"

#include "ai/ItemAiRequests.h"

#include "picker/RowStampPainting.h"

#include "picker/rows/RowButtonBar.h"
#include "picker/rows/AccentTextButton.h"
#include "ui/ActionButtonView.h"
#include "picker/rows/ItemContentColumn.h"
#include "ui/LabelChipView.h"
#include "picker/rows/StatusLineView.h"
#include "platform/Clock.h"

#include <QLayout>
#include <QPainter>

#include <algorithm>

namespace quorvane {

HistoryRowStamp::HistoryRowStamp()
    : m_spare(makeRow())
    , m_row(m_spare.get())
{
}

HistoryRowStamp::~HistoryRowStamp() = default;

std::unique_ptr<ClipboardItemRowView> HistoryRowStamp::makeRow()
{
    auto row = std::make_unique<ClipboardItemRowView>(ClipboardItem(), ClipboardItemRowState(), PickerFeatures());
    // Shown, but never on screen: a visible row lays out its nested parts
    // at once when resized, which a hidden one postpones until shown.
    row->setAttribute(Qt::WA_DontShowOnScreen);
    RowStampPainting::paintOnlyWhenStamped(*row);
    RowStampPainting::hideFromScreenReaders(*row);
    row->setBarFadeEnabled(false);
    row->setActiveTranslationSource([] {
        ItemAiRequests* ai = ItemAiRequests::shared();
        return ai ? ai->activeTranslationItemID() : std::nullopt;
    });
    row->show();
    RowStampPainting::takeAnySize(*row);
    return row;
}

HistoryRowStamp::Kept& HistoryRowStamp::keptFor(const QUuid& id, bool& fresh)
{
    auto found = std::find_if(m_kept.begin(), m_kept.end(), [&](const Kept& kept) { return kept.id == id; });
    fresh = found == m_kept.end();
    Kept* kept = fresh ? nullptr : &*found;
    if (fresh && m_spare) {
        kept = &m_kept.emplace_back(Kept{id, std::move(m_spare), 0});
    } else if (fresh && m_kept.size() < size_t(keptRows)) {
        kept = &m_kept.emplace_back(Kept{id, makeRow(), 0});
        kept->row->setClock(m_clock);
    } else if (fresh) {
        // The row used longest ago draws this item from now on.
        kept = &*std::min_element(m_kept.begin(), m_kept.end(),
                                  [](const Kept& a, const Kept& b) { return a.lastUse < b.lastUse; });
        kept->id = id;
    }
    kept->lastUse = ++m_uses;
    m_row = kept->row.get();
    return *kept;
}

void HistoryRowStamp::invalidate()
{
    m_heights.clear();
    // Every kept row shows an item as it was. Only the one last stamped
    // stays, to be built again for the next item, so that no item gone
    // from the history is held by a row.
    for (Kept& kept : m_kept)
        if (kept.row.get() == m_row)
            m_spare = std::move(kept.row);
    m_kept.clear();
}

void HistoryRowStamp::setClock(const Clock* clock)
{
    m_clock = clock;
    for (Kept& kept : m_kept)
        kept.row->setClock(clock);
    if (m_spare)
        m_spare->setClock(clock);
}

void HistoryRowStamp::prepare(const QSize& size, const ClipboardItem& item, const ClipboardItemRowState& state,
                              const PickerFeatures& features, bool hovered)
{
    // A kept item's row keeps its built content: hover and keyboard moves
    // only change the state.
    bool fresh = false;
    ClipboardItemRowView& row = *keptFor(item.id, fresh).row;
    if (fresh) {
        row.setItem(item);
        ++m_builds;
        // The sizes the layouts remember for parts that stayed belong to
        // the row drawn before.
        for (QWidget* part : row.findChildren<QWidget*>())
            part->updateGeometry();
    } else if (ItemContentColumn* column = row.contentColumn()) {
        // A row stamped again a minute later must not keep saying "20s";
        // a translation or transform may have started or ended since.
        column->refreshAge();
        for (StatusLineView* line : {column->translationLine(), column->transformLine()})
            if (line)
                line->refresh();
    }
    row.setFeatures(features);
    row.setState(state);
    row.setHovered(hovered);
    if (row.size() != size)
        row.resize(size);
    // Parts just built have their layouts requested, not yet done; the
    // row is rendered at once, so every layout runs now, outer ones first.
    if (QLayout* layout = row.layout()) {
        layout->invalidate();
        layout->activate();
    }
    for (QWidget* part : row.findChildren<QWidget*>())
        if (QLayout* layout = part->layout())
            layout->activate();
}

std::optional<int> HistoryRowStamp::knownHeight(const ClipboardItem& item, int width) const
{
    const auto found = m_heights.constFind(item.id);
    if (found == m_heights.constEnd())
        return std::nullopt;
    for (const auto& [w, height] : found->heightAtWidth)
        if (w == width)
            return height;
    return std::nullopt;
}

void HistoryRowStamp::keepOnly(const std::function<Shown(const QUuid&)>& shownAs)
{
    // Asked once per item: a kept row's item is nearly always measured too.
    QHash<QUuid, bool> alike;
    const auto keeps = [&](const QUuid& id, const ClipboardItem& was, const std::optional<Known>& known) {
        const auto found = alike.constFind(id);
        if (found != alike.constEnd())
            return *found;
        const Shown now = shownAs(id);
        bool same = now.item && drawsAlike(was, *now.item);
        if (same && known)
            same = known->state == builtState(now.state) && known->features == now.features;
        alike.insert(id, same);
        return same;
    };
    for (auto it = m_heights.begin(); it != m_heights.end();) {
        if (keeps(it.key(), it->item, *it))
            ++it;
        else
            it = m_heights.erase(it);
    }
    for (auto it = m_kept.begin(); it != m_kept.end();) {
        const auto known = alike.constFind(it->id);
        const bool stays = known != alike.constEnd() ? *known : keeps(it->id, it->row->item(), std::nullopt);
        if (stays) {
            ++it;
            continue;
        }
        // As in invalidate(): the row last stamped lives on as the spare.
        if (it->row.get() == m_row || !m_spare)
            m_spare = std::move(it->row);
        it = m_kept.erase(it);
    }
}

bool HistoryRowStamp::drawsAlike(const ClipboardItem& was, const ClipboardItem& now)
{
    // Texts compare by their storage first, so a text shared with the
    // history's copy costs no reading. The rare fields are alike when the
    // two share their one block; a copy that set one has a block of its own.
    return was.id == now.id && was.content == now.content && was.preview == now.preview
        && was.timestamp == now.timestamp && was.sourceApp == now.sourceApp
        && was.sourceWindowTitle == now.sourceWindowTitle && was.customLabelColor == now.customLabelColor
        && was.category == now.category && was.isImage == now.isImage && was.isMerged == now.isMerged
        && was.isCode == now.isCode && was.isMarkdown == now.isMarkdown && was.isFile == now.isFile
        && was.mergedCount == now.mergedCount && was.suggestUseCount == now.suggestUseCount
        && was.image.isNull() == now.image.isNull() && &was.customLabel() == &now.customLabel();
}

ClipboardItemRowState HistoryRowStamp::builtState(ClipboardItemRowState state)
{
    state.index = 0;
    state.isKeyboardHighlighted = true; // as height() measures it
    state.isSelected = false;
    state.isMultiSelectMode = false;
    state.selectionOrder = std::nullopt;
    return state;
}

int HistoryRowStamp::kindKey(const ClipboardItem& item)
{
    return int(ItemRowModel::column(item)) * 16 + int(ItemRowModel::preview(item));
}

int HistoryRowStamp::estimatedHeightOfKind(int kind) const
{
    // Before any row of its kind was measured: a picture's frame is 80
    // high, a text or file row about two lines and its metadata.
    const bool image = kind / 16 == int(ItemRowModel::Column::image);
    return m_firstHeightOfKind.value(kind, image ? 110 : 64);
}

int HistoryRowStamp::height(const ClipboardItem& item, const ClipboardItemRowState& rowState,
                            const PickerFeatures& features, int width)
{
    if (const std::optional<int> known = knownHeight(item, width))
        return *known;
    ++m_measures;
    ClipboardItemRowState state = rowState;
    state.isKeyboardHighlighted = true;
    // Lit by the keyboard or by the pointer: the row is as tall as the
    // taller look, so that lighting it never needs more room than it has.
    int height = 0;
    for (const bool hovered : {false, true}) {
        prepare(QSize(width, m_row->height()), item, state, features, hovered);
        const int needed = m_row->hasHeightForWidth() ? m_row->heightForWidth(width) : -1;
        height = std::max(height, needed < 0 ? m_row->sizeHint().height() : needed);
    }
    Known& known = m_heights[item.id];
    const ClipboardItemRowState built = builtState(rowState);
    if (known.heightAtWidth.isEmpty() || known.state != built || known.features != features
        || !drawsAlike(known.item, item)) {
        known.item = item;
        known.state = built;
        known.features = features;
        known.heightAtWidth.clear();
    }
    known.heightAtWidth.append({width, height});
    // The first measure of a kind stays its estimate: an estimate that
    // moved with every measure would shift every unmeasured row each time.
    if (!m_firstHeightOfKind.contains(kindKey(item)))
        m_firstHeightOfKind.insert(kindKey(item), height);
    return height;
}

void HistoryRowStamp::paint(QPainter& painter, const QRect& rect, const ClipboardItem& item,
                            const ClipboardItemRowState& state, const PickerFeatures& features,
                            bool hovered, const QPoint& pointer)
{
    prepare(rect.size(), item, state, features, hovered);
    lightButtonAt(hovered ? pointer - rect.topLeft() : QPoint(-1, -1));
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawPixmap(rect.topLeft(), picture(rect.size(), ratio));
}

QPixmap HistoryRowStamp::picture(const QSize& size, qreal ratio) const
{
    return RowStampPainting::picture(*m_row, size, ratio);
}

void HistoryRowStamp::paintFading(QPainter& painter, const QRect& rect, const ClipboardItem& item,
                                  const ClipboardItemRowState& state, const PickerFeatures& features,
                                  const RowHoverFades::Look& look, const QPoint& pointer)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    prepare(rect.size(), item, state, features, false);
    const QPixmap plain = picture(rect.size(), ratio);
    prepare(rect.size(), item, state, features, true);
    lightButtonAt(pointer.x() >= 0 ? pointer - rect.topLeft() : QPoint(-1, -1));
    const QPixmap lit = picture(rect.size(), ratio);

    RowStampPainting::paintFading(painter, rect, plain, lit, m_row->actionBar(), look);
}

void HistoryRowStamp::lightButtonAt(const QPoint& rowPoint)
{
    const RowButtonBar* bar = m_row->actionBar();
    if (!bar)
        return;
    for (const RowBarEntry& entry : bar->entries())
        if (ActionButtonView* button = entry.button ? bar->button(entry.button->button) : nullptr)
            button->showHoverNow(QRect(button->mapTo(m_row, QPoint(0, 0)), button->size()).contains(rowPoint));
}

bool HistoryRowStamp::showsRunningClock() const
{
    const ItemContentColumn* column = m_row->contentColumn();
    if (!column)
        return false;
    const StatusLineView* translation = column->translationLine();
    const StatusLineView* transform = column->transformLine();
    return (translation && translation->isTicking()) || (transform && transform->isTicking());
}

QWidget* HistoryRowStamp::childAt(const QRect& rect, const QPoint& pos) const
{
    return m_row->childAt(pos - rect.topLeft());
}

HistoryRowStamp::Part HistoryRowStamp::partAt(const QRect& rect, const ClipboardItem& item,
                                              const ClipboardItemRowState& state,
                                              const PickerFeatures& features, const QPoint& pos)
{
    prepare(rect.size(), item, state, features, true);
    const RowButtonBar* bar = m_row->actionBar();
    for (QWidget* part = childAt(rect, pos); part && part != m_row; part = part->parentWidget()) {
        if (qobject_cast<LabelChipView*>(part))
            return {Part::Kind::labelChip, std::nullopt};
        // The one text button a row has: the translation error's way to the
        // settings.
        if (qobject_cast<AccentTextButton*>(part))
            return {Part::Kind::translationSettings, std::nullopt};
        if (bar && qobject_cast<ActionButtonView*>(part)) {
            for (const RowBarEntry& entry : bar->entries())
                if (entry.button && bar->button(entry.button->button) == part)
                    return {Part::Kind::barButton, entry.button->button};
        }
    }
    return {};
}

std::optional<QRect> HistoryRowStamp::partRect(const QRect& rect, const ClipboardItem& item,
                                               const ClipboardItemRowState& state,
                                               const PickerFeatures& features, Part::Kind kind)
{
    prepare(rect.size(), item, state, features, true);
    QWidget* part = nullptr;
    if (kind == Part::Kind::labelChip)
        part = m_row->findChild<LabelChipView*>();
    else if (kind == Part::Kind::translationSettings)
        part = m_row->findChild<AccentTextButton*>();
    if (!part || !part->isVisible())
        return std::nullopt;
    return QRect(part->mapTo(m_row, QPoint(0, 0)) + rect.topLeft(), part->size());
}

std::optional<QString> HistoryRowStamp::toolTipAt(const QRect& rect, const ClipboardItem& item,
                                                  const ClipboardItemRowState& state,
                                                  const PickerFeatures& features, const QPoint& pos)
{
    prepare(rect.size(), item, state, features, true);
    for (QWidget* part = childAt(rect, pos); part && part != m_row; part = part->parentWidget())
        if (!part->toolTip().isEmpty())
            return part->toolTip();
    return std::nullopt;
}

std::optional<QRect> HistoryRowStamp::buttonRect(const QRect& rect, const ClipboardItem& item,
                                                 const ClipboardItemRowState& state,
                                                 const PickerFeatures& features,
                                                 RowButton button)
{
    prepare(rect.size(), item, state, features, true);
    const RowButtonBar* bar = m_row->actionBar();
    const ActionButtonView* shown = bar ? bar->button(button) : nullptr;
    if (!shown)
        return std::nullopt;
    return QRect(shown->mapTo(m_row, QPoint(0, 0)) + rect.topLeft(), shown->size());
}

} // namespace quorvane
