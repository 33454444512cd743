#include "picker/NavigableRow.h"

namespace quorvane {

QUuid NavigableRow::rowId() const
{
    return std::visit([](const auto& payload) { return payload.id; }, m_payload);
}

QString NavigableRow::displayText() const
{
    if (const QuickPin* p = pin())
        return p->content;
    if (const ClipboardItem* i = item())
        return i->preview;
    const PinnedSnippet* s = snippet();
    return s->title.isEmpty() ? s->content : s->title;
}

} // namespace quorvane
