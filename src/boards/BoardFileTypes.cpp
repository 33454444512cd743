/*
 * Answers what kind of board item a file becomes and which MIME type it carries, from its
 * extension alone; the file's contents play no part. A category comes from three short lists,
 * itemType() narrows it to an item kind, and mimeType() looks in a table of its own. The two
 * lookups are independent: "pdf" is in no list and so is Category::other, yet has a MIME type. An
 * extension added to a list needs its own row in the table as well, or its files go without a MIME
 * type.
 */
#include "boards/BoardFileTypes.h"

#include <QHash>
#include <QStringList>

namespace quorvane::BoardFileTypes {

Category category(const QString& extension)
{
    // Built on the first call and only read afterwards; C++ runs that first initialisation once
    // even with several threads calling.
    static const QStringList text{QStringLiteral("txt"), QStringLiteral("md"), QStringLiteral("rtf"),
                                  QStringLiteral("csv")};
    static const QStringList image{QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                   QStringLiteral("gif"),  QStringLiteral("heic"), QStringLiteral("heif"),
                                   QStringLiteral("webp"), QStringLiteral("tiff"), QStringLiteral("tif"),
                                   QStringLiteral("bmp")};
    static const QStringList video{QStringLiteral("mov"), QStringLiteral("mp4"), QStringLiteral("m4v"),
                                   QStringLiteral("avi"), QStringLiteral("mkv"), QStringLiteral("webm")};
    if (text.contains(extension))
        return Category::text;
    if (image.contains(extension))
        return Category::image;
    if (video.contains(extension))
        return Category::video;
    // Also the answer for an empty extension, so a file without one still becomes a plain file
    // item.
    return Category::other;
}

BoardItemType itemType(Category category)
{
    switch (category) {
    case Category::image:
        return BoardItemType::image;
    case Category::video:
        return BoardItemType::video;
    // Text maps to file too: a document kept whole is an asset, while BoardItemType::text holds
    // its words in the item itself. BoardDropRouter::route() returns for text before it asks this.
    case Category::text:
    case Category::other:
        break;
    }
    return BoardItemType::file;
}

std::optional<QString> mimeType(const QString& extension)
{
    static const QHash<QString, QString> table{
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("heic"), QStringLiteral("image/heic")},
        {QStringLiteral("heif"), QStringLiteral("image/heif")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")},
        {QStringLiteral("tiff"), QStringLiteral("image/tiff")},
        {QStringLiteral("tif"), QStringLiteral("image/tiff")},
        {QStringLiteral("bmp"), QStringLiteral("image/bmp")},
        {QStringLiteral("mov"), QStringLiteral("video/quicktime")},
        {QStringLiteral("mp4"), QStringLiteral("video/mp4")},
        {QStringLiteral("m4v"), QStringLiteral("video/mp4")},
        {QStringLiteral("avi"), QStringLiteral("video/x-msvideo")},
        {QStringLiteral("mkv"), QStringLiteral("video/x-matroska")},
        {QStringLiteral("webm"), QStringLiteral("video/webm")},
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("zip"), QStringLiteral("application/zip")},
        {QStringLiteral("doc"), QStringLiteral("application/msword")},
        {QStringLiteral("docx"), QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
        {QStringLiteral("xls"), QStringLiteral("application/vnd.ms-excel")},
        {QStringLiteral("xlsx"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
        {QStringLiteral("ppt"), QStringLiteral("application/vnd.ms-powerpoint")},
        {QStringLiteral("pptx"), QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},
        {QStringLiteral("md"), QStringLiteral("text/markdown")},
        {QStringLiteral("rtf"), QStringLiteral("application/rtf")},
        {QStringLiteral("csv"), QStringLiteral("text/csv")},
        {QStringLiteral("json"), QStringLiteral("application/json")},
        {QStringLiteral("xml"), QStringLiteral("application/xml")},
        {QStringLiteral("html"), QStringLiteral("text/html")},
        {QStringLiteral("htm"), QStringLiteral("text/html")},
        {QStringLiteral("mp3"), QStringLiteral("audio/mpeg")},
        {QStringLiteral("wav"), QStringLiteral("audio/wav")},
        {QStringLiteral("m4a"), QStringLiteral("audio/mp4")},
    };
    // The table's keys are all lower case, so the extension is lowered first: "JPG" finds
    // "image/jpeg".
    const auto it = table.constFind(extension.toLower());
    // An empty string would count as a known type; none lets callers tell the two apart.
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace quorvane::BoardFileTypes
