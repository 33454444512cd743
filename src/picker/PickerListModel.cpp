#include "picker/PickerListModel.h"

#include <algorithm>

namespace quorvane {

void PickerListModel::setPlan(PickerListPlan plan)
{
    beginResetModel();
    m_plan = std::move(plan);
    m_entries = m_plan.entries(0, firstPage);
    endResetModel();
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
