#include "picker/NavigableRow.h"

#include "store/PerceivedText.h"

namespace quorvane {

QUuid NavigableRow::rowId() const
{
    if (const ClipboardItem* i = item())
        return i->id;
    if (const QuickPin* p = pin())
        return p->id;
    return snippet()->id;
}

QString NavigableRow::displayText() const
{
    if (const QuickPin* p = pin())
        return p->content;
    if (const ClipboardItem* i = item())
        return i->preview.toString();
    const PinnedSnippet* s = snippet();
    if (!s->title.isEmpty())
        return s->title;
    // Its start, as the row shows it: a snippet may be megabytes long.
    constexpr int shownLength = 500;
    const QString start = PerceivedText::left(s->content, shownLength);
    return start.size() < s->content.size() ? start + QChar(0x2026) : start;
}

} // namespace quorvane
