#include "picker/NavigableRow.h"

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
    return s->title.isEmpty() ? s->content : s->title;
}

} // namespace quorvane
