#include "picker/preview/PreviewNames.h"

#include "store/ClipboardItem.h"
#include "store/PerceivedText.h"

#include <QRegularExpression>

namespace quorvane::PreviewNames {

namespace {

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A: case 0x000B: case 0x000C: case 0x000D: case 0x0085: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// Trims white space but leaves line breaks in place.
QString trimBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start).isSpace() && !isLineBreak(text.at(start)))
        ++start;
    while (end > start && text.at(end - 1).isSpace() && !isLineBreak(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

std::optional<QString> sanitizedPreviewName(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString name = text->trimmed();
    if (name.isEmpty())
        return std::nullopt;
    static const QRegularExpression unsafe(QStringLiteral("[/:\\n\\r\\t]"));
    static const QRegularExpression spaces(QStringLiteral(" {2,}"));
    name.replace(unsafe, QStringLiteral(" "));
    name.replace(spaces, QStringLiteral(" "));
    name = trimBlanks(name);
    if (name.isEmpty())
        return std::nullopt;
    return trimBlanks(PerceivedText::left(name, 50));
}

QString previewBaseName(const ClipboardItem& item)
{
    if (const auto label = sanitizedPreviewName(item.customLabel.toOptional()))
        return *label;
    if (const auto source = sanitizedPreviewName(item.sourceApp))
        return *source;
    static const QRegularExpression lineBreaks(QStringLiteral("[\\n\\x{000B}\\x{000C}\\r\\x{0085}\\x{2028}\\x{2029}]"));
    for (const QString& line : item.content.split(lineBreaks)) {
        if (line.isEmpty())
            continue;
        // Only the first non-empty line is tried.
        return sanitizedPreviewName(line).value_or(QStringLiteral("Clipboard"));
    }
    return QStringLiteral("Clipboard");
}

QString textExtension(const ClipboardItem& item)
{
    const QString fallback = QStringLiteral("txt");
    if (item.isCode) {
        static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9+#-]{1,32}$"));
        const QString language = item.detectedLanguage.value_or(QString());
        return safe.match(language).hasMatch() ? language : fallback;
    }
    if (item.isMarkdown)
        return QStringLiteral("md");
    return fallback;
}

std::optional<QString> boardItemName(const std::optional<QString>& customLabel, const QString& label,
                                     const std::optional<QString>& assetFilename)
{
    if (customLabel && !customLabel->trimmed().isEmpty())
        return customLabel->trimmed();
    const QString own = label.trimmed();
    if (own.isEmpty())
        return assetFilename;
    const qsizetype dot = assetFilename ? assetFilename->lastIndexOf(QLatin1Char('.')) : -1;
    const QString extension = dot > 0 ? assetFilename->mid(dot) : QString();
    if (extension.isEmpty() || own.endsWith(extension, Qt::CaseInsensitive))
        return own;
    return own + extension;
}

bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace quorvane::PreviewNames
