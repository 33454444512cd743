/*
 * Turns a clipboard item into the words a history row shows about it. forItem() decides once which
 * facts apply and leaves the rest unset, and text() joins whichever are set, so an absent fact
 * leaves no stray separator. ContextLine builds its styled runs straight from the item instead,
 * and fileSizeText() stands alone.
 */
#include "picker/rows/MetadataLine.h"

#include "platform/Clock.h"
#include "store/RelativeTime.h"

#include <QLocale>
#include <QStringList>

namespace quorvane {

MetadataLine MetadataLine::forItem(const ClipboardItem& item, const std::optional<QString>& extra, const Clock& clock)
{
    MetadataLine line;
    if (item.isMerged)
        line.mergedCount = item.mergedCount;
    line.extra = extra;
    // A merged item skips this block, so both source fields stay unset. The title is set only
    // beside an application name, and text() looks for it only there.
    if (item.sourceApp && !item.isMerged) {
        line.sourceApp = item.sourceApp;
        if (item.sourceWindowTitle && !item.sourceWindowTitle->isEmpty())
            line.windowTitle = item.sourceWindowTitle;
    }
    line.age = relativeTime(item.timestamp, clock);
    return line;
}

std::optional<QString> MetadataLine::badgeText() const
{
    if (!mergedCount)
        return std::nullopt;
    return QStringLiteral("Merged %1").arg(*mergedCount);
}

std::optional<QString> MetadataLine::windowTitleText() const
{
    if (!windowTitle)
        return std::nullopt;
    return QStringLiteral("\u2014 ") + *windowTitle;
}

QString MetadataLine::text() const
{
    QStringList parts;
    if (const auto badge = badgeText())
        parts << *badge;
    if (extra)
        parts << *extra;
    if (sourceApp) {
        QString source = *sourceApp;
        if (const auto title = windowTitleText())
            source += QLatin1Char(' ') + *title;
        // Name and title form one part, so no dot falls between them: "App — Title · age".
        parts << source;
    }
    parts << age;
    return parts.join(QLatin1Char(' ') + separator() + QLatin1Char(' '));
}

bool ContextLine::isShown(const ClipboardItem& item)
{
    // A present but empty string counts here, though text() then adds no run for it.
    return item.sourceContextBefore().has_value() || item.sourceContextAfter().has_value();
}

StyledText ContextLine::text(const ClipboardItem& item)
{
    StyledText styled;
    if (item.sourceContextBefore() && !item.sourceContextBefore()->isEmpty())
        styled.append({*item.sourceContextBefore() + QLatin1Char(' '), FontRole::context, ColorRole::metadataText, {}});
    styled.append({QStringLiteral("___"), FontRole::context, ColorRole::accent, {}});
    if (item.sourceContextAfter() && !item.sourceContextAfter()->isEmpty())
        styled.append({QLatin1Char(' ') + *item.sourceContextAfter(), FontRole::context, ColorRole::metadataText, {}});
    return styled;
}

QString fileSizeText(qint64 bytes)
{
    // SI units step by 1000, so 12345 bytes become "12.3 kB" in an English locale.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

} // namespace quorvane
