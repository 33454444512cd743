#pragma once

#include <QWidget>

#include <algorithm>

namespace quorvane {

// A list of rows placed by hand in a box, which a widget cannot make taller
// than QWIDGETSIZE_MAX: a longer list (some 180,000 one-line rows and more)
// is scrolled through at a scale, the box's scroll range standing for the
// whole list's, its rows in reach placed by their real heights around the
// view. Above and below that range a pixel is a pixel, so the first row
// starts at the box's top and the last ends at its end.
class TallListScale {
public:
    // Rows are kept this far above and below the view (at least), so that
    // a scroll by wheel or key finds its rows made.
    static constexpr int minimumReach = 600;
    // Half the limit: what the box's widget holds besides it shares it.
    static constexpr qint64 maxBoxHeight = QWIDGETSIZE_MAX / 2;

    TallListScale(qint64 listHeight, int viewHeight) : m_list(listHeight), m_view(viewHeight) {}

    int boxHeight() const { return int(std::min(m_list, maxBoxHeight)); }

    // The place in the whole list of the box's `boxY`, and back.
    qint64 listYAt(int boxY) const
    {
        const int box = boxHeight();
        if (m_list <= box || box <= m_view || boxY <= 0)
            return boxY;
        const qint64 boxRange = box - m_view;
        const qint64 listRange = m_list - m_view;
        if (boxY >= boxRange)
            return listRange + (boxY - boxRange);
        return qint64(double(boxY) * double(listRange) / double(boxRange));
    }
    int boxYOf(qint64 listY) const
    {
        const int box = boxHeight();
        if (m_list <= box || box <= m_view || listY <= 0)
            return int(listY);
        const qint64 boxRange = box - m_view;
        const qint64 listRange = m_list - m_view;
        if (listY >= listRange)
            return int(boxRange + (listY - listRange));
        return int(double(listY) * double(boxRange) / double(listRange));
    }
    // Where the row whose top is `listTop` in the list stands in the box,
    // the view's top being at the box's `viewTop`.
    int boxTopOf(qint64 listTop, int viewTop) const
    {
        if (m_list <= boxHeight())
            return int(listTop);
        viewTop = std::max(0, viewTop);
        return int(viewTop + (listTop - listYAt(viewTop)));
    }

private:
    qint64 m_list;
    int m_view;
};

} // namespace quorvane
