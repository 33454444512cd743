#pragma once

#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <vector>

namespace quorvane {

// Where each row of the board panel's list stands: for every item of the
// board (by its index) whether the search shows it and the height its row
// was measured at, with running totals, so that the place of a shown item,
// the item at a height and the list's whole height are found in O(log n),
// and an item added, removed, moved, edited or measured costs O(log n) too.
// A board of half a million items changes one item as fast as one of ten.
//
// Shown items stand one under the other, `spacing` apart; an item whose
// row was never measured counts at the average of those that were
// (`firstEstimate` before any: a one-line row's height). Plain data, no
// widgets: the list view keeps one and asks it.
class BoardRowPlaces {
public:
    static constexpr int defaultEstimate = 44;

    explicit BoardRowPlaces(int spacing = 2, int firstEstimate = defaultEstimate);

    // --- The board --------------------------------------------------------------
    // `count` items, none measured; `shown(i)` tells which the search shows.
    void reset(int count, const std::function<bool(int)>& shown);
    // The `removed` items from `at` on give way to `inserted` new ones, each
    // shown as `shown(i)` says (i: its index on the board after the change).
    void splice(int at, int removed, int inserted, const std::function<bool(int)>& shown);
    // The item at `from` now stands at `to` (the others close up).
    void move(int from, int to);
    int count() const { return size(m_root); }

    // --- The search -------------------------------------------------------------
    // A search's answer: which items it shows, one flag per item.
    void setShown(const std::vector<bool>& shown);
    void showAll();
    bool isShown(int index) const;
    int shownCount() const { return shownOf(m_root); }
    // The board index of the shown item at `position` (0-based among those
    // shown), and back; -1 for an item the search hides.
    int indexAt(int position) const;
    int positionOf(int index) const;

    // --- Heights ----------------------------------------------------------------
    // -1: never measured (counts at the estimate).
    int measured(int index) const;
    void setMeasured(int index, int height);
    // Forgets every height (the rows' width changed).
    void clearMeasured();
    int estimate() const;
    // The height the item is counted at.
    int heightOf(int index) const;
    // The top of the shown item at `position`; shownCount() gives the
    // list's end (past the last spacing).
    qint64 topOf(int position) const;
    // The shown items' whole height.
    qint64 totalHeight() const;
    // The position of the shown item under `y` (the last for a y below the
    // end, 0 above the top); shownCount() when none is shown.
    int positionAt(qint64 y) const;

private:
    struct Node {
        int left = -1;
        int right = -1;
        std::uint32_t priority = 0;
        int height = -1; // measured, or -1
        bool shown = true;
        // Of the subtree:
        int size = 1;
        int shownCount = 1;
        int measuredCount = 0; // shown and measured
        qint64 measuredSum = 0;
    };

    int size(int n) const { return n < 0 ? 0 : m_nodes[std::size_t(n)].size; }
    int shownOf(int n) const { return n < 0 ? 0 : m_nodes[std::size_t(n)].shownCount; }
    // A subtree's height at `estimate`, spacing after each shown item.
    qint64 heightOfTree(int n, int estimate) const;
    void update(int n);
    int merge(int a, int b);
    // The first `k` items go to `a`, the rest to `b`.
    void split(int n, int k, int& a, int& b);
    int makeNode(bool shown);
    void freeTree(int n);
    // Builds a balanced tree of `count` fresh nodes in O(count).
    int build(int count, const std::function<bool(int)>& shown, int firstIndex);
    int nodeAt(int index) const;
    // Updates the running totals from the item's node up to the root.
    void updatePath(int index);
    std::uint32_t nextPriority();
    void setAll(const std::function<void(Node&, int index)>& set);

    std::vector<Node> m_nodes;
    std::vector<int> m_free;
    int m_root = -1;
    int m_spacing;
    int m_firstEstimate;
    std::uint64_t m_seed = 0x9E3779B97F4A7C15ull;
};

} // namespace quorvane
