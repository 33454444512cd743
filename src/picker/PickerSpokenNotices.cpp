#include "picker/PickerSpokenNotices.h"

#include "store/PerceivedText.h"

namespace quorvane {

namespace {

// Enough of the row's words to know it by, on one line. Only the start of
// a long text is read (with room for the blanks simplifying takes out): a
// row's text may run to megabytes.
QString phrase(const QString& words)
{
    constexpr int shortLength = 40;
    constexpr qsizetype readLength = 4096;
    const QString line = QStringView(words).left(readLength).toString().simplified();
    const QString cut = PerceivedText::left(line, shortLength);
    return cut.size() < line.size() || words.size() > readLength ? cut + QChar(0x2026) : line;
}

QString quoted(const QString& words)
{
    return QChar(0x201C) + phrase(words) + QChar(0x201D);
}

QString items(int count)
{
    return count == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(count);
}

} // namespace

QString PickerSpokenNotices::removed(const NavigableRow& row)
{
    switch (row.kind()) {
    case NavigableRow::Kind::pin:
        return QStringLiteral("Unpinned ") + quoted(row.displayText());
    case NavigableRow::Kind::snippet:
        return QStringLiteral("Removed snippet ") + quoted(row.displayText());
    case NavigableRow::Kind::item:
        break;
    }
    return QStringLiteral("Removed ") + quoted(row.displayText());
}

QString PickerSpokenNotices::removedItems(int count)
{
    return QStringLiteral("Removed ") + items(count);
}

QString PickerSpokenNotices::selected(int count)
{
    return count == 0 ? QStringLiteral("No items selected") : items(count) + QStringLiteral(" selected");
}

} // namespace quorvane
