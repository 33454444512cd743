#include "store/ClipboardItem.h"

#include "platform/FileIcons.h"
#include "store/ItemSearchForm.h"
#include "store/PerceivedText.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTextBoundaryFinder>

namespace quorvane {

namespace {

constexpr int previewLength = 200;
constexpr int fileNameLimit = 60;

// Text after the last dot of a file name; a leading dot marks a hidden
// file rather than an extension, and a trailing dot gives none.
QString pathExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1);
}

bool isImageExtension(const QString& extension)
{
    static const QStringList images{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                    QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("svg"),
                                    QStringLiteral("bmp"), QStringLiteral("tiff")};
    return images.contains(extension.toLower());
}

} // namespace

const RareItemFields& ClipboardItem::noRareFields()
{
    static const RareItemFields none;
    return none;
}

ItemText ClipboardItem::textPreview(const ItemText& text)
{
    // Most previews are their text, trimmed: held as a part of it, a
    // history of short texts does not hold each one twice.
    if (text.isLatin1()) {
        // One or two code units a perceived character (CR LF is one):
        // only the start that can hold them is read.
        const qsizetype head = qMin(text.size(), qsizetype(2 * previewLength + 1));
        return text.left(PerceivedText::leftSize(text.left(head).toString(), previewLength)).trimmed();
    }
    return text.left(PerceivedText::leftSize(text.toString(), previewLength)).trimmed();
}

QString ClipboardItem::imagePreview(const QSizeF& size)
{
    return QStringLiteral("Image \u2014 %1 \u00D7 %2")
        .arg(static_cast<qint64>(size.width()))
        .arg(static_cast<qint64>(size.height()));
}

QImage ClipboardItem::listThumbnail() const
{
    if (isImage)
        return thumbnail().isNull() ? image.thumbnail() : thumbnail().image();
    if (isFile)
        return !fileIcon().isNull() ? fileIcon().image() : thumbnail().image();
    return thumbnail();
}

ClipboardItem ClipboardItem::makeText(const QString& text)
{
    ClipboardItem item;
    item.content = text;
    item.preview = textPreview(item.content);
    item.foldForSearch();
    return item;
}

ClipboardItem ClipboardItem::makeImage(const ImageHandle& image)
{
    ClipboardItem item;
    item.isImage = true;
    item.image = image;
    item.setImageSize(QSizeF(image.size()));
    item.preview = imagePreview(*item.imageSize());
    item.setThumbnail(image.thumbnail());
    item.foldForSearch();
    return item;
}

ClipboardItem ClipboardItem::makeFile(const QUrl& fileUrl)
{
    ClipboardItem item;
    item.isFile = true;
    item.setFileURL(fileUrl);
    item.content = fileUrl.toLocalFile();
    const QString path = item.content.toString();
    item.setFileName(sanitizedFileName(lastPathComponent(path), fileNameLimit));
    item.preview = *item.fileName();
    const QFileInfo info(path);
    if (info.exists())
        item.setFileSize(info.size());
    item.setFileIcon(FileIcons::forPath(path));
    item.setThumbnail(item.fileIcon());
    item.foldForSearch();
    return item;
}

void ClipboardItem::foldForSearch()
{
    // Made once per language, not once per item.
    thread_local SearchFolding folding;
    if (!(folding.locale() == QLocale()))
        folding = SearchFolding(QLocale());
    searchForm = ItemSearchForm::make(*this, folding);
}

QString shortHashText(qint64 hash)
{
    return QString::number(hash, 16).left(6);
}

QString lastPathComponent(const QString& path)
{
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    const QString trimmed = path.left(end);
    if (trimmed == QLatin1String("/"))
        return trimmed;
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

QString sanitizedFileName(const QString& name, int maxLength, const Clock& clock)
{
    // Count up to maxLength + 1 characters: enough to know the name is too long.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    int characters = 0;
    while (finder.toNextBoundary() > 0 && characters <= maxLength)
        ++characters;
    if (characters <= maxLength)
        return name;

    const QString extension = pathExtension(name);
    const QString base = extension.isEmpty() ? name : name.left(name.size() - extension.size() - 1);
    const QString date = clock.now().toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString hash = shortHashText(static_cast<qint64>(qHash(base, qGlobalQHashSeed())));
    if (extension.isEmpty())
        return QStringLiteral("file_%1_%2").arg(date, hash);
    const QString kind = isImageExtension(extension) ? QStringLiteral("image") : QStringLiteral("file");
    return QStringLiteral("%1_%2_%3.%4").arg(kind, date, hash, extension);
}

QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace quorvane
