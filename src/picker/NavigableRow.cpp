#include "picker/NavigableRow.h"

#include "store/PerceivedText.h"

namespace quorvane {

namespace {

// Its start, as the row shows it: a pin or a snippet may be megabytes
// long, and a screen reader asks for the name of every row in view.
QString startOf(const QString& text)
{
    constexpr int shownLength = 500;
    const QString start = PerceivedText::left(text, shownLength);
    return start.size() < text.size() ? start + QChar(0x2026) : start;
}

} // namespace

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
        return startOf(p->content);
    if (const ClipboardItem* i = item())
        return i->preview.toString();
    const PinnedSnippet* s = snippet();
    if (!s->title.isEmpty())
        return s->title;
    return startOf(s->content);
}

} // namespace quorvane
