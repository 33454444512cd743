#pragma once

#include "picker/PickerListEntries.h"

#include <QAbstractListModel>

namespace quorvane {

// The entries of the list on screen, as an item model for the list view.
// The display role carries each entry's text, for accessibility and tests.
//
// The model offers the entries of its plan a page at a time: the list view
// lays out every row it is offered, and a broad search finds tens of
// thousands. More are made as the list scrolls towards the last one
// offered (fetchMore) or a row further down is asked for (fetchThrough).
class PickerListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Rows offered at first; each later page offers as many again as are
    // offered already, so reaching the end of any list lays it out a few
    // times at most.
    static constexpr int firstPage = 200;

    using QAbstractListModel::QAbstractListModel;

    void setPlan(PickerListPlan plan);
    // The lists changed (a copy, a deletion, a pin): the rows offered
    // become those of `plan`, made, moved or taken away one by one, so
    // that a row that stays is kept and the view lays out only what
    // changed. Falls back to setPlan() when most rows change.
    void followPlan(PickerListPlan plan);
    // The offered rows stop sharing the history list, each keeping a copy
    // of its own item, and the plan is let go: the store may then change
    // its list in place while nobody looks, without a copy of it, and
    // followPlan() still finds which rows stayed. Rows beyond those
    // offered are not offered any more.
    void releaseHistory();
    const PickerListPlan& plan() const { return m_plan; }
    // The entry of row `row` among those offered; null beyond them.
    const PickerListEntry* entry(int row) const;
    // The row of a navigable index, or of a row's id, in the whole plan
    // (offered or not yet); -1 when none.
    int rowOfNavigableIndex(int navigableIndex) const;
    int rowOfId(const QUuid& id) const;
    // Offers the rows of the plan up to `row` (and a page beyond it).
    void fetchThrough(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The words an entry shows, in reading order.
    static QString entryText(const PickerListEntry& entry);

private:
    void offerThrough(int count);

    PickerListPlan m_plan;
    PickerListEntries m_entries;
};

} // namespace quorvane
