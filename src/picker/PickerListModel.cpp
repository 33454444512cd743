#include "picker/PickerListModel.h"

namespace quorvane {

void PickerListModel::setEntries(PickerListEntries entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

const PickerListEntry* PickerListModel::entry(int row) const
{
    return row >= 0 && row < m_entries.size() ? &m_entries.at(row) : nullptr;
}

int PickerListModel::rowOfNavigableIndex(int navigableIndex) const
{
    if (navigableIndex < 0)
        return -1;
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).navigableIndex == navigableIndex)
            return i;
    return -1;
}

int PickerListModel::rowOfId(const QUuid& id) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).row && m_entries.at(i).row->rowId() == id)
            return i;
    return -1;
}

int PickerListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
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
