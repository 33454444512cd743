#pragma once

#include "picker/PickerListEntries.h"

#include <QAbstractListModel>

namespace quorvane {

// The entries of the list on screen, as an item model for the list view.
// The display role carries each entry's text, for accessibility and tests.
class PickerListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setEntries(PickerListEntries entries);
    const PickerListEntries& entries() const { return m_entries; }
    const PickerListEntry* entry(int row) const;
    // The list row of a navigable index, or of a row's id; -1 when none.
    int rowOfNavigableIndex(int navigableIndex) const;
    int rowOfId(const QUuid& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The words an entry shows, in reading order.
    static QString entryText(const PickerListEntry& entry);

private:
    PickerListEntries m_entries;
};

} // namespace quorvane
