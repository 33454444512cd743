/*
 * Derives the names and titles of previews from labels, application names, texts and stored file
 * names. File names go through sanitizedPreviewName, which flattens separators and cuts the
 * length, while window titles keep such characters and are only trimmed or shortened. Both walk a
 * text line by line through firstLine, which returns views into the caller's string, so that
 * string has to outlive them.
 */
#include "picker/preview/PreviewNames.h"

#include "store/ClipboardItem.h"
#include "store/PerceivedText.h"

#include <QRegularExpression>

#include <algorithm>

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

// No name is made of more of a line than this.
constexpr qsizetype kLineRead = 4096;

// The first line of `text` that is not empty, without its line break and
// at most kLineRead long: the text is walked no further, however long.
std::optional<QStringView> firstLine(QStringView text)
{
    // Leading breaks are skipped, so a returned line holds at least one character; previewTitle
    // relies on this to move forward on each round.
    qsizetype start = 0;
    while (start < text.size() && isLineBreak(text.at(start)))
        ++start;
    if (start == text.size())
        return std::nullopt;
    // A line longer than the limit comes back as its first piece, and a caller that goes on from
    // there gets the next piece as if it were a line.
    const qsizetype limit = std::min(text.size(), start + kLineRead);
    qsizetype end = start;
    while (end < limit && !isLineBreak(text.at(end)))
        ++end;
    return text.sliced(start, end - start);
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
    // The replacements can leave new blanks at the ends: ":notes" has become " notes" by now. A
    // text such as "/:" is down to nothing, hence the second check for empty.
    name = trimBlanks(name);
    if (name.isEmpty())
        return std::nullopt;
    // The cut can fall just after a space, so the ends are trimmed once more.
    return trimBlanks(PerceivedText::left(name, 50));
}

QString previewBaseName(const ClipboardItem& item)
{
    // A label that sanitizes to nothing, such as "::", counts as no label and the next source is
    // tried.
    if (const auto label = sanitizedPreviewName(item.customLabel().toOptional()))
        return *label;
    if (const auto source = sanitizedPreviewName(item.sourceApp))
        return *source;
    // Only the first non-empty line is tried, and only as far as a name
    // is ever made of: the text may be megabytes long.
    // (Opening a preview writes the whole text out anyway.)
    const QString content = item.content.toString();
    const std::optional<QStringView> line = firstLine(content);
    if (!line)
        return QStringLiteral("Clipboard");
    return sanitizedPreviewName(line->toString()).value_or(QStringLiteral("Clipboard"));
}

QString previewTitle(const ClipboardItem& item)
{
    if (item.customLabel().has_value() && !item.customLabel()->trimmed().isEmpty())
        return item.customLabel()->trimmed();
    if (item.isImage || item.isFile)
        return item.preview.isEmpty() ? QStringLiteral("Clipboard") : item.preview.toString();
    // The first line with more than blanks on it.
    const QString content = item.content.toString();
    QStringView rest(content);
    while (const std::optional<QStringView> line = firstLine(rest)) {
        // A line of blanks alone is passed over. With "  \nabc" the first round finds two spaces,
        // the rest then starts at the break, and the second round finds "abc".
        const QString shown = line->trimmed().toString();
        if (!shown.isEmpty()) {
            const QString cut = PerceivedText::left(shown, 60);
            return cut.size() < shown.size() ? cut.trimmed() + QStringLiteral("\u2026") : shown;
        }
        // The line is a view into the rest, so the distance between their pointers tells how far
        // to skip, leading breaks included.
        rest = rest.sliced(line->data() + line->size() - rest.data());
    }
    return QStringLiteral("Clipboard");
}

QString previewTitle(const std::optional<QString>& customLabel, const QString& label)
{
    if (customLabel && !customLabel->trimmed().isEmpty())
        return customLabel->trimmed();
    return label.trimmed().isEmpty() ? QStringLiteral("Clipboard") : label.trimmed();
}

QString textExtension(const ClipboardItem& item)
{
    const QString fallback = QStringLiteral("txt");
    if (item.isCode) {
        // The language becomes part of a file name, so a slash or a dot in it is refused. A
        // missing language is an empty string here, which fails the match too.
        static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9+#-]{1,32}$"));
        const QString language = item.detectedLanguage().value_or(QString());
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
    // A dot in first place starts a hidden file's name, not an extension, so ".profile" adds
    // nothing; without a stored file the index is -1.
    const qsizetype dot = assetFilename ? assetFilename->lastIndexOf(QLatin1Char('.')) : -1;
    const QString extension = dot > 0 ? assetFilename->mid(dot) : QString();
    // "Report" stored as "a1.pdf" becomes "Report.pdf", while "Report.PDF" stays as it is, since
    // case is ignored.
    if (extension.isEmpty() || own.endsWith(extension, Qt::CaseInsensitive))
        return own;
    return own + extension;
}

// "." and ".." name folders, and a slash would lead into another one, so joining any of these
// could leave the intended folder.
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace quorvane::PreviewNames
