/*
 * Keeps an ordered list of rows, some hidden and some not yet measured, and converts between an
 * item's index, its position among the shown rows and its vertical offset. Edits cut the tree with
 * split and join the pieces with merge, while bulk changes visit the nodes in place. Lookups trust
 * the subtree totals, so whatever changes a node must then run update from the lowest changed node
 * up to the root. Nodes refer to each other by slot number, and a negative number means no node
 * or, as a height, not measured.
 */
#include "boards/BoardRowPlaces.h"

#include <algorithm>

// A treap keyed by position: each node is one item, its place the number
// of nodes before it, and each keeps the totals of its subtree (items,
// shown items, measured heights), so that a walk from the root finds a
// place or a height in O(log n) expected.

namespace quorvane {

BoardRowPlaces::BoardRowPlaces(int spacing, int firstEstimate) : m_spacing(spacing), m_firstEstimate(firstEstimate) {}

// The seed must not be zero: the shifts would keep it zero and all priorities would be equal.
std::uint32_t BoardRowPlaces::nextPriority()
{
    // xorshift64*: enough to keep the tree balanced, and the same on every run.
    m_seed ^= m_seed >> 12;
    m_seed ^= m_seed << 25;
    m_seed ^= m_seed >> 27;
    return std::uint32_t((m_seed * 0x2545F4914F6CDD1Dull) >> 32);
}

int BoardRowPlaces::makeNode(bool shown)
{
    Node node;
    node.priority = nextPriority();
    node.shown = shown;
    node.shownCount = shown ? 1 : 0;
    // Freed slots are used before the vector grows. Growing may move the nodes, so callers hold
    // slot numbers, not references, across this call.
    if (!m_free.empty()) {
        const int n = m_free.back();
        m_free.pop_back();
        m_nodes[std::size_t(n)] = node;
        return n;
    }
    m_nodes.push_back(node);
    return int(m_nodes.size()) - 1;
}

// The tree must already be cut off from the root, since its slots may be handed out again by the
// next makeNode. Nodes are left as they are, so their child links can still be read during the
// walk.
void BoardRowPlaces::freeTree(int n)
{
    if (n < 0)
        return;
    std::vector<int> stack{n};
    while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        const Node& node = m_nodes[std::size_t(at)];
        if (node.left >= 0)
            stack.push_back(node.left);
        if (node.right >= 0)
            stack.push_back(node.right);
        m_free.push_back(at);
    }
}

// Every shown row brings its own spacing, the last one too. Three shown rows, two of them measured
// at 50 together, with an estimate of 20 and a spacing of 4, give 50 + 20 + 12 = 82.
qint64 BoardRowPlaces::heightOfTree(int n, int estimate) const
{
    if (n < 0)
        return 0;
    const Node& node = m_nodes[std::size_t(n)];
    return node.measuredSum + qint64(node.shownCount - node.measuredCount) * estimate
           + qint64(node.shownCount) * m_spacing;
}

// Recomputes a node's totals from its own state and its children's totals, so the children must be
// up to date first. A hidden row keeps its height but adds nothing, and its measurement counts
// again once it is shown.
void BoardRowPlaces::update(int n)
{
    Node& node = m_nodes[std::size_t(n)];
    node.size = 1;
    node.shownCount = node.shown ? 1 : 0;
    node.measuredCount = node.shown && node.height >= 0 ? 1 : 0;
    node.measuredSum = node.shown && node.height >= 0 ? node.height : 0;
    for (const int child : {node.left, node.right}) {
        if (child < 0)
            continue;
        const Node& c = m_nodes[std::size_t(child)];
        node.size += c.size;
        node.shownCount += c.shownCount;
        node.measuredCount += c.measuredCount;
        node.measuredSum += c.measuredSum;
    }
}

// All items of `a` must come before those of `b`. The root of higher priority stays on top and the
// other tree is merged into its inner side, which keeps the item order; the totals are redone as
// the recursion returns.
int BoardRowPlaces::merge(int a, int b)
{
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    if (m_nodes[std::size_t(a)].priority > m_nodes[std::size_t(b)].priority) {
        const int right = merge(m_nodes[std::size_t(a)].right, b);
        m_nodes[std::size_t(a)].right = right;
        update(a);
        return a;
    }
    const int left = merge(a, m_nodes[std::size_t(b)].left);
    m_nodes[std::size_t(b)].left = left;
    update(b);
    return b;
}

// Puts the first `k` items in `a` and the rest in `b`. The links of the old tree are rewritten, so
// its root must not be used as the whole list afterwards. With 3 items on the left and k = 5, the
// node and its left side go to `a`, and the right side is split at 5 - 3 - 1 = 1.
void BoardRowPlaces::split(int n, int k, int& a, int& b)
{
    if (n < 0) {
        a = b = -1;
        return;
    }
    const int leftSize = size(m_nodes[std::size_t(n)].left);
    if (k <= leftSize) {
        int rest = -1;
        split(m_nodes[std::size_t(n)].left, k, a, rest);
        m_nodes[std::size_t(n)].left = rest;
        update(n);
        b = n;
    } else {
        int rest = -1;
        split(m_nodes[std::size_t(n)].right, k - leftSize - 1, rest, b);
        m_nodes[std::size_t(n)].right = rest;
        update(n);
        a = n;
    }
}

// Takes linear time, as a node enters and leaves the spine at most once. An empty `shown` function
// shows all rows. Priorities 5, 9, 3 give the second node as root: it pops the first as its left
// child, and the third becomes its right child.
int BoardRowPlaces::build(int count, const std::function<bool(int)>& shown, int firstIndex)
{
    if (count <= 0)
        return -1;
    // In order, keeping the right spine on a stack: each node pops the
    // spine nodes of lower priority as its left subtree. A node popped is
    // whole (nothing joins it any more), and the deeper ones go first: its
    // totals are made as it goes.
    std::vector<int> spine;
    for (int i = 0; i < count; ++i) {
        const int n = makeNode(!shown || shown(firstIndex + i));
        int last = -1;
        while (!spine.empty() && m_nodes[std::size_t(spine.back())].priority < m_nodes[std::size_t(n)].priority) {
            last = spine.back();
            spine.pop_back();
            update(last);
        }
        m_nodes[std::size_t(n)].left = last;
        if (!spine.empty())
            m_nodes[std::size_t(spine.back())].right = n;
        spine.push_back(n);
    }
    // The nodes still on the spine have no final totals yet; going from the deepest up to the root
    // has each right child ready before its parent.
    for (auto it = spine.rbegin(); it != spine.rend(); ++it)
        update(*it);
    return spine.front();
}

void BoardRowPlaces::reset(int count, const std::function<bool(int)>& shown)
{
    m_nodes.clear();
    m_free.clear();
    m_nodes.reserve(std::size_t(count));
    m_root = build(count, shown, 0);
}

// Replaces `removed` rows from `at` with `inserted` new, unmeasured ones; the other rows keep
// their heights. Out-of-range arguments are clamped: in a list of 10, removing 5 at 8 removes 2.
// `shown` is asked with indices of the list after the change, starting at `at`.
void BoardRowPlaces::splice(int at, int removed, int inserted, const std::function<bool(int)>& shown)
{
    at = std::clamp(at, 0, count());
    removed = std::clamp(removed, 0, count() - at);
    int before = -1;
    int rest = -1;
    split(m_root, at, before, rest);
    int gone = -1;
    int after = -1;
    split(rest, removed, gone, after);
    freeTree(gone);
    const int made = build(inserted, shown, at);
    m_root = merge(merge(before, made), after);
}

// `to` is an index in the list without the moved row: in A B C D, moving 0 to 2 gives B C A D. The
// node itself is kept, and with it the row's height and visibility.
void BoardRowPlaces::move(int from, int to)
{
    if (from < 0 || from >= count())
        return;
    int before = -1;
    int rest = -1;
    split(m_root, from, before, rest);
    int one = -1;
    int after = -1;
    split(rest, 1, one, after);
    m_root = merge(before, after);
    split(m_root, std::clamp(to, 0, count()), before, after);
    m_root = merge(merge(before, one), after);
}

// Calls `set` on each node with its index, then rebuilds all totals. `set` may change a row's
// visibility or height but not its links, which both walks follow.
void BoardRowPlaces::setAll(const std::function<void(Node&, int)>& set)
{
    if (m_root < 0)
        return;
    // In order for the indices, then the totals bottom-up.
    std::vector<std::pair<int, bool>> stack{{m_root, false}};
    int index = 0;
    int n = m_root;
    std::vector<int> path;
    while (n >= 0 || !path.empty()) {
        while (n >= 0) {
            path.push_back(n);
            n = m_nodes[std::size_t(n)].left;
        }
        n = path.back();
        path.pop_back();
        set(m_nodes[std::size_t(n)], index++);
        n = m_nodes[std::size_t(n)].right;
    }
    // A node is pushed a second time below its children, so its totals are made after theirs.
    while (!stack.empty()) {
        auto [at, childrenDone] = stack.back();
        stack.pop_back();
        if (childrenDone) {
            update(at);
            continue;
        }
        stack.push_back({at, true});
        const Node& node = m_nodes[std::size_t(at)];
        if (node.left >= 0)
            stack.push_back({node.left, false});
        if (node.right >= 0)
            stack.push_back({node.right, false});
    }
}

// Rows beyond the end of a shorter vector become hidden.
void BoardRowPlaces::setShown(const std::vector<bool>& shown)
{
    setAll([&shown](Node& node, int index) { node.shown = std::size_t(index) < shown.size() && shown[std::size_t(index)]; });
}

void BoardRowPlaces::showAll()
{
    if (shownCount() == count())
        return;
    setAll([](Node& node, int) { node.shown = true; });
}

// With no measurement left, the estimate falls back to the first one.
void BoardRowPlaces::clearMeasured()
{
    setAll([](Node& node, int) { node.height = -1; });
}

int BoardRowPlaces::nodeAt(int index) const
{
    int n = m_root;
    while (n >= 0) {
        const Node& node = m_nodes[std::size_t(n)];
        const int leftSize = size(node.left);
        if (index < leftSize) {
            n = node.left;
        } else if (index == leftSize) {
            return n;
        } else {
            index -= leftSize + 1;
            n = node.right;
        }
    }
    return -1;
}

// Follows the same way down as nodeAt, then updates from the node back to the root, because the
// totals of all its ancestors include it.
void BoardRowPlaces::updatePath(int index)
{
    int path[128];
    int depth = 0;
    int n = m_root;
    while (n >= 0 && depth < 128) {
        path[depth++] = n;
        const Node& node = m_nodes[std::size_t(n)];
        const int leftSize = size(node.left);
        if (index < leftSize) {
            n = node.left;
        } else if (index == leftSize) {
            break;
        } else {
            index -= leftSize + 1;
            n = node.right;
        }
    }
    while (depth > 0)
        update(path[--depth]);
}

bool BoardRowPlaces::isShown(int index) const
{
    const int n = nodeAt(index);
    return n >= 0 && m_nodes[std::size_t(n)].shown;
}

// Finds the item behind a position among the shown rows. With rows shown, hidden, shown, shown,
// position 1 is index 2: the first row uses up one position and the hidden one only advances the
// index.
int BoardRowPlaces::indexAt(int position) const
{
    int n = m_root;
    int index = 0;
    while (n >= 0) {
        const Node& node = m_nodes[std::size_t(n)];
        const int leftShown = shownOf(node.left);
        if (position < leftShown) {
            n = node.left;
            continue;
        }
        position -= leftShown;
        index += size(node.left);
        if (node.shown) {
            if (position == 0)
                return index;
            --position;
        }
        ++index;
        n = node.right;
    }
    return -1;
}

// The inverse of indexAt: in that same list, index 2 gives position 1, and the hidden index 1
// gives -1.
int BoardRowPlaces::positionOf(int index) const
{
    int n = m_root;
    int position = 0;
    while (n >= 0) {
        const Node& node = m_nodes[std::size_t(n)];
        const int leftSize = size(node.left);
        if (index < leftSize) {
            n = node.left;
            continue;
        }
        position += shownOf(node.left);
        if (index == leftSize)
            return node.shown ? position : -1;
        index -= leftSize + 1;
        position += node.shown ? 1 : 0;
        n = node.right;
    }
    return -1;
}

int BoardRowPlaces::measured(int index) const
{
    const int n = nodeAt(index);
    return n >= 0 ? m_nodes[std::size_t(n)].height : -1;
}

// A new height also shifts the average, so the offsets of rows around unmeasured ones can change
// as well. A negative height makes the row unmeasured again.
void BoardRowPlaces::setMeasured(int index, int height)
{
    const int n = nodeAt(index);
    if (n < 0 || m_nodes[std::size_t(n)].height == height)
        return;
    m_nodes[std::size_t(n)].height = height;
    updatePath(index);
}

// The average of the measured shown rows, rounded down: heights 41 and 20 give 30.
int BoardRowPlaces::estimate() const
{
    if (m_root < 0 || m_nodes[std::size_t(m_root)].measuredCount == 0)
        return m_firstEstimate;
    const Node& root = m_nodes[std::size_t(m_root)];
    return int(root.measuredSum / root.measuredCount);
}

int BoardRowPlaces::heightOf(int index) const
{
    const int height = measured(index);
    return height >= 0 ? height : estimate();
}

// Adds up the shown rows before `position`, spacing included. Heights 20 and 30 with a spacing of
// 4 put position 1 at 24; position 2, past the end, gives 58.
qint64 BoardRowPlaces::topOf(int position) const
{
    const int estimate = this->estimate();
    qint64 y = 0;
    int n = m_root;
    while (n >= 0 && position > 0) {
        const Node& node = m_nodes[std::size_t(n)];
        const int leftShown = shownOf(node.left);
        // At equality the wanted rows all lie in the left subtree, so this node must not be added.
        if (position <= leftShown) {
            n = node.left;
            continue;
        }
        y += heightOfTree(node.left, estimate);
        position -= leftShown;
        if (node.shown) {
            y += (node.height >= 0 ? node.height : estimate) + m_spacing;
            --position;
        }
        n = node.right;
    }
    return y;
}

// Takes off the spacing after the last row: 54 for the two rows above.
qint64 BoardRowPlaces::totalHeight() const
{
    return shownCount() == 0 ? 0 : heightOfTree(m_root, estimate()) - m_spacing;
}

// The gap below a row belongs to that row: with heights 20 and 30 and a spacing of 4, y = 22 is
// position 0 and y = 24 is position 1. A negative y gives 0 and one past the end gives the last
// row. With nothing shown the answer is also 0, so the caller must not take it for a real row.
int BoardRowPlaces::positionAt(qint64 y) const
{
    const int shown = shownCount();
    if (shown == 0)
        return 0;
    const int estimate = this->estimate();
    int position = 0;
    int n = m_root;
    while (n >= 0) {
        const Node& node = m_nodes[std::size_t(n)];
        const qint64 leftHeight = heightOfTree(node.left, estimate);
        if (y < leftHeight) {
            n = node.left;
            continue;
        }
        y -= leftHeight;
        position += shownOf(node.left);
        if (node.shown) {
            const qint64 height = (node.height >= 0 ? node.height : estimate) + m_spacing;
            if (y < height)
                return position;
            y -= height;
            ++position;
        }
        n = node.right;
    }
    return std::min(position, shown - 1);
}

} // namespace quorvane
