#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace quorvane {

// What the preview window shows for a file: the picture of an image file,
// the text of a text file (code and Markdown included), and for anything
// else the file's icon, name and size.
struct PreviewContent {
    enum class Kind { image, text, file };

    Kind kind = Kind::file;
    QString path;
    QString name;      // the file's name
    QString title;     // the window's title: the item's name; empty: the file's name
    qint64 size = -1;  // bytes; -1 when unknown (a folder, a file gone)
    QImage image;      // Kind::image
    QString text;      // Kind::text
    bool truncated = false; // the text is only the file's beginning

    // Texts longer than this show their beginning only.
    static constexpr qint64 maxTextBytes = 1024 * 1024;

    // Reads the file. A picture larger than `fitInto` is read scaled down
    // to fit it, so that a huge picture never costs its full pixels.
    static PreviewContent load(const QString& path, const QSize& fitInto);
    // A text the caller writes to `path` itself, as UTF-8.
    static PreviewContent ofText(const QString& path, const QString& text);
};

} // namespace quorvane
