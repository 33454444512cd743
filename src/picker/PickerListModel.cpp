#include "picker/PickerListModel.h"

#include <QHash>

#include <algorithm>

namespace quorvane {

namespace {

// What makes an entry the same line of the list from one plan to the
// next: its kind, and for a row, the pin, item or snippet it stands for.
struct ListLineKey {
    PickerListEntry::Kind kind = PickerListEntry::Kind::separator;
    int rowKind = -1;
    QUuid id;
    PickerEmptyState emptyState = PickerEmptyState::none;
    bool operator==(const ListLineKey&) const = default;
};

size_t qHash(const ListLineKey& key, size_t seed = 0)
{
    return qHashMulti(seed, int(key.kind), key.rowKind, key.id, int(key.emptyState));
}

ListLineKey lineKeyOf(const PickerListEntry& entry)
{
    ListLineKey key;
    key.kind = entry.kind;
    key.emptyState = entry.emptyState;
    if (entry.row) {
        key.rowKind = int(entry.row->kind());
        key.id = entry.row->rowId();
    }
    return key;
}

// Whether a line that stays shows what it showed: a history row's look is
// the delegate's to compare, its words are the model's.
bool lineShowsSame(const PickerListEntry& was, const PickerListEntry& now)
{
    if (was.count != now.count || was.showsDigit != now.showsDigit)
        return false;
    if (!was.row)
        return true;
    if (const QuickPin* pin = was.row->pin())
        return *pin == *now.row->pin();
    if (const PinnedSnippet* snippet = was.row->snippet())
        return *snippet == *now.row->snippet();
    return was.row->item()->preview == now.row->item()->preview;
}

// One step from the rows offered to the new ones.
struct ListStep {
    enum class Kind { keep, remove, insert };
    Kind kind;
    int count;
};

void addListStep(QList<ListStep>& steps, ListStep::Kind kind)
{
    if (!steps.isEmpty() && steps.last().kind == kind)
        ++steps.last().count;
    else
        steps.append({kind, 1});
}

// The first place at or after `from` where `positions` (ascending) holds
// a line, or -1.
int firstLineFrom(const QHash<ListLineKey, QList<int>>& positions, const ListLineKey& key, int from)
{
    const auto found = positions.constFind(key);
    if (found == positions.constEnd())
        return -1;
    const auto it = std::lower_bound(found->cbegin(), found->cend(), from);
    return it == found->cend() ? -1 : *it;
}

QHash<ListLineKey, QList<int>> linePositions(const PickerListEntries& entries)
{
    QHash<ListLineKey, QList<int>> positions;
    positions.reserve(entries.size());
    for (int i = 0; i < entries.size(); ++i)
        positions[lineKeyOf(entries.at(i))].append(i);
    return positions;
}

} // namespace

void PickerListModel::setPlan(PickerListPlan plan)
{
    beginResetModel();
    m_plan = std::move(plan);
    m_entries = m_plan.entries(0, firstPage);
    endResetModel();
}

void PickerListModel::followPlan(PickerListPlan plan)
{
    const int offered = int(m_entries.size());
    const int wanted = std::min(plan.size(), std::max(firstPage, offered));
    PickerListEntries next = plan.entries(0, wanted);

    // Walked in step: a line found in both stays; one the new rows lack
    // goes; one only they hold comes. A line that moved goes and comes.
    const QHash<ListLineKey, QList<int>> oldAt = linePositions(m_entries);
    const QHash<ListLineKey, QList<int>> newAt = linePositions(next);
    QList<ListStep> steps;
    int changed = 0;
    int i = 0;
    int j = 0;
    while (i < offered || j < wanted) {
        if (i < offered && j < wanted && lineKeyOf(m_entries.at(i)) == lineKeyOf(next.at(j))) {
            addListStep(steps, ListStep::Kind::keep);
            ++i;
            ++j;
        } else if (i < offered && (j == wanted || firstLineFrom(newAt, lineKeyOf(m_entries.at(i)), j) < 0
                                   || firstLineFrom(oldAt, lineKeyOf(next.at(j)), i) >= 0)) {
            addListStep(steps, ListStep::Kind::remove);
            ++i;
            ++changed;
        } else {
            addListStep(steps, ListStep::Kind::insert);
            ++j;
            ++changed;
        }
    }
    // Little stays: laid out anew at once is cheaper than row by row.
    if (changed > std::max(offered, wanted) / 2 + 8) {
        setPlan(std::move(plan));
        return;
    }

    m_plan = std::move(plan);
    int row = 0;
    int from = 0; // in `next`
    for (const ListStep& step : steps) {
        switch (step.kind) {
        case ListStep::Kind::keep:
            row += step.count;
            from += step.count;
            break;
        case ListStep::Kind::remove:
            beginRemoveRows({}, row, row + step.count - 1);
            m_entries.remove(row, step.count);
            endRemoveRows();
            break;
        case ListStep::Kind::insert:
            beginInsertRows({}, row, row + step.count - 1);
            m_entries.insert(row, step.count, PickerListEntry{});
            std::copy(next.cbegin() + from, next.cbegin() + from + step.count, m_entries.begin() + row);
            endInsertRows();
            row += step.count;
            from += step.count;
            break;
        }
    }
    // The lines now stand as in the new rows; those that stayed take the
    // new entries, which share the lists of now, and tell what changed.
    QList<int> restyled;
    for (int r = 0; r < wanted; ++r)
        if (!lineShowsSame(m_entries.at(r), next.at(r)))
            restyled.append(r);
    m_entries = std::move(next);
    for (const int r : restyled)
        Q_EMIT dataChanged(index(r), index(r));
}

void PickerListModel::releaseHistory()
{
    for (PickerListEntry& entry : m_entries)
        if (const ClipboardItem* item = entry.row ? entry.row->item() : nullptr)
            entry.row = NavigableRow(ClipboardItem(*item));
    m_plan = PickerListPlan();
}

const PickerListEntry* PickerListModel::entry(int row) const
{
    return row >= 0 && row < m_entries.size() ? &m_entries.at(row) : nullptr;
}

int PickerListModel::rowOfNavigableIndex(int navigableIndex) const
{
    return m_plan.rowOfNavigableIndex(navigableIndex);
}

int PickerListModel::rowOfId(const QUuid& id) const
{
    // The rows offered first: the one asked for is nearly always in view.
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).row && m_entries.at(i).row->rowId() == id)
            return i;
    if (m_entries.size() == m_plan.size())
        return -1;
    return m_plan.rowOfId(id);
}

int PickerListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

bool PickerListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_entries.size() < m_plan.size();
}

void PickerListModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent))
        offerThrough(int(m_entries.size()) * 2);
}

void PickerListModel::fetchThrough(int row)
{
    if (row >= m_entries.size())
        offerThrough(std::max(row + 1, int(m_entries.size()) * 2));
}

void PickerListModel::offerThrough(int count)
{
    const int from = int(m_entries.size());
    const int to = std::min(std::max(count, firstPage), m_plan.size());
    if (to <= from)
        return;
    beginInsertRows({}, from, to - 1);
    m_entries.append(m_plan.entries(from, to));
    endInsertRows();
}

QVariant PickerListModel::data(const QModelIndex& index, int role) const
{
    const PickerListEntry* e = entry(index.row());
    if (!e || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    return entryText(*e);
}

QString PickerListModel::entryText(const PickerListEntry& entry)
{
    switch (entry.kind) {
    case PickerListEntry::Kind::pinnedHeader:
        return QStringLiteral("Pinned %1").arg(entry.count);
    case PickerListEntry::Kind::snippetHeader:
        return QStringLiteral("From your snippets %1").arg(entry.count);
    case PickerListEntry::Kind::row:
        return entry.row->displayText();
    case PickerListEntry::Kind::separator:
        return {};
    case PickerListEntry::Kind::addSnippetButton:
        return QStringLiteral("Add Snippet");
    case PickerListEntry::Kind::addSnippetForm:
        return QStringLiteral("New snippet");
    case PickerListEntry::Kind::emptyState: {
        const EmptyStateText text = emptyStateText(entry.emptyState);
        QStringList lines{text.title};
        for (const QString& more : {text.detail, text.hint})
            if (!more.isEmpty())
                lines.append(more);
        return lines.join(QLatin1Char('\n'));
    }
    }
    return {};
}

} // namespace quorvane
