/*
 * Derives the strings for a board row, its notices and its drag chip from an item, its index and
 * the selection. No state is kept between calls. The notices take the key from hotkeyKey and the
 * shortened label from noticeName. The line checks run on previewText, so they look at the start
 * of a long text alone, and the drag chip's text and symbol both ask dragsSelection, so they agree
 * on one item or many.
 */
#include "boards/BoardRowText.h"

#include "boards/PasteSplit.h"
#include "store/PerceivedText.h"

namespace quorvane::BoardRowText {

std::optional<QChar> hotkeyKey(int index)
{
    if (index >= 0 && index <= 8)
        return QChar(u'1' + index);
    // Apart from the run above, as '1' + 9 would give ':' and not a digit.
    if (index == 9)
        return QChar(u'0');
    // Index 10 gives 'A' and index 35 gives 'A' + 25, which is 'Z'.
    if (index >= 10 && index <= 35)
        return QChar(u'A' + (index - 10));
    // Negative indexes end here as well as those past 35.
    return std::nullopt;
}

QString hotkeyModifiers()
{
    return QStringLiteral("Super+Alt");
}

QString hotkeyHelp(QChar key)
{
    return QStringLiteral("Press %1+%2 to paste this item \u2014 even when Quorvane isn't focused")
        .arg(hotkeyModifiers(), QString(key));
}

namespace {

// The item as a notice names it: its label, cut to a short phrase.
QString noticeName(const BoardItem& item)
{
    // An empty custom label counts as none, so the notice never names an item with nothing while
    // its own label has text.
    const QString label = item.customLabel && !item.customLabel->isEmpty() ? *item.customLabel : item.label;
    // The ellipsis is counted in: 40 characters stay whole, 41 become 39 and the ellipsis.
    return PerceivedText::longerThan(label, 40) ? PerceivedText::left(label, 39) + QChar(0x2026) : label;
}

} // namespace

QString removedNotice(const BoardItem& item)
{
    return QStringLiteral("Removed \u201C%1\u201D").arg(noticeName(item));
}

QString movedNotice(const BoardItem& item, int index)
{
    const QString name = noticeName(item);
    // The values go in through one arg() call, which fills the places in a single pass: a label
    // that itself contains "%2" stays as it is. Index 36 has no key and is told as item 37.
    if (const std::optional<QChar> key = hotkeyKey(index))
        return QStringLiteral("\u201C%1\u201D now pastes with %2+%3").arg(name, hotkeyModifiers(), QString(*key));
    return QStringLiteral("\u201C%1\u201D is now item %2, which has no key").arg(name, QString::number(index + 1));
}

QString fileSymbol(const BoardItem& item)
{
    if (item.type == BoardItemType::video)
        return QStringLiteral("video.fill");
    // No MIME type becomes an empty text, which matches none of the tests and ends at "doc".
    const QString mime = item.mimeType.value_or(QString()).toLower();
    if (mime.contains(QLatin1String("pdf")))
        return QStringLiteral("doc.richtext");
    if (mime.contains(QLatin1String("zip")))
        return QStringLiteral("doc.zipper");
    // Stays ahead of the "document" test: the MIME type of an xlsx file holds both "spreadsheet"
    // and "officedocument".
    if (mime.contains(QLatin1String("spreadsheet")) || mime.contains(QLatin1String("csv")))
        return QStringLiteral("tablecells");
    if (mime.contains(QLatin1String("word")) || mime.contains(QLatin1String("document")))
        return QStringLiteral("doc.text");
    if (mime.contains(QLatin1String("audio")))
        return QStringLiteral("waveform");
    // Late in the order, as "text/csv" holds "text" too and has to be taken as a table first.
    if (mime.contains(QLatin1String("text")))
        return QStringLiteral("doc.plaintext");
    return QStringLiteral("doc");
}

QString typeSymbol(BoardItemType type)
{
    switch (type) {
    case BoardItemType::text:
        return QStringLiteral("text.alignleft");
    case BoardItemType::image:
        return QStringLiteral("photo.fill");
    case BoardItemType::file:
        return QStringLiteral("doc.fill");
    case BoardItemType::video:
        return QStringLiteral("play.rectangle.fill");
    }
    return QStringLiteral("doc.fill");
}

QString thumbnailKey(const QUuid& boardId, const BoardItem& item)
{
    return boardId.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('/')
           + item.assetFilename.value_or(QStringLiteral("-"));
}

QString previewText(const QString& content)
{
    // One character more, so that a CR LF pair across the cut still
    // becomes one line feed.
    if (content.size() > previewLimit + 1)
        return PasteSplit::normalizedLineEnds(content.left(previewLimit + 1)).left(previewLimit);
    return PasteSplit::normalizedLineEnds(content);
}

QString collapsedPreview(const QString& content)
{
    const QString text = previewText(content);
    const qsizetype feed = text.indexOf(QLatin1Char('\n'));
    // A text that begins with a line feed gives an empty preview.
    return feed < 0 ? text : text.left(feed);
}

bool isMultiLine(const QString& content)
{
    return previewText(content).contains(QLatin1Char('\n'));
}

bool offersExpand(const QString& content)
{
    // One line of exactly 200 characters gets no control, one of 201 does.
    return isMultiLine(content) || PerceivedText::longerThan(content, expandLength);
}

bool dragsSelection(const BoardItem& item, const QSet<QUuid>& selected)
{
    return selected.size() >= 2 && selected.contains(item.id);
}

QString dragChipText(const BoardItem& item, const QSet<QUuid>& selected)
{
    if (dragsSelection(item, selected))
        return QStringLiteral("%1 items").arg(selected.size());
    const QString name = item.customLabel && !item.customLabel->isEmpty() ? *item.customLabel : item.label;
    return PerceivedText::left(name, 24);
}

QString dragChipSymbol(const BoardItem& item, const QSet<QUuid>& selected)
{
    return dragsSelection(item, selected) ? QStringLiteral("square.stack.3d.up.fill") : typeSymbol(item.type);
}

QString expandHelp(bool expanded)
{
    return expanded ? QStringLiteral("Hide") : QStringLiteral("Show full content");
}

QString inlineEditHelp()
{
    return QStringLiteral("Double-click to edit \u00b7 Return saves \u00b7 Esc cancels");
}

} // namespace quorvane::BoardRowText
