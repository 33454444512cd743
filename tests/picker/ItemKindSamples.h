/*
 * Builds a small, fixed history for tests, in which only the timestamps and the file's folder
 * depend on the caller. Each item starts from a ClipboardItem factory, and those that need more
 * get their kind from flags and setters afterwards. The items are dated back from `now` only as
 * they enter the returned list, newest first. The functions are inline so that several test
 * sources can include the header.
 */
#pragma once

// One history item of every kind a history row knows how to draw: plain
// text, code, Markdown, a link, HTML with inline code, a picture, a file, a
// merged item and a labelled one, each a little older than the one before.
#include "store/ClipboardItem.h"
#include "store/RichPreviewBuilder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QUrl>

namespace quorvane::test {

inline QImage landscapePhoto()
{
    QImage image(480, 320, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 320);
    sky.setColorAt(0, QColor(80, 150, 230));
    sky.setColorAt(1, QColor(250, 200, 140));
    p.fillRect(image.rect(), sky);
    p.setBrush(QColor(40, 90, 60));
    p.setPen(Qt::NoPen);
    // The centre lies 60 below the bottom edge, so of this ellipse only the cap from y = 220 down
    // to 320 shows, as a hill.
    p.drawEllipse(QPoint(120, 380), 260, 160);
    p.setBrush(QColor(255, 230, 120));
    p.drawEllipse(QPoint(380, 80), 36, 36);
    return image;
}

// The file item's file is written into `folder`.
inline QList<ClipboardItem> oneItemOfEachKind(const QDateTime& now, const QDir& folder)
{
    // Takes the item by value and dates the copy, so the named items below keep their own
    // timestamp.
    auto at = [&](ClipboardItem item, int secondsAgo) {
        item.timestamp = now.addSecs(-secondsAgo);
        return item;
    };
    auto text = [](const QString& content) { return ClipboardItem::makeText(content); };

    ClipboardItem code = text(QStringLiteral("def total(rows):\n    return sum(len(r) for r in rows)"));
    code.isCode = true;
    code.setDetectedLanguage(QStringLiteral("python"));
    ClipboardItem markdown = text(QStringLiteral("## Release notes\n- **Faster** search\n- Fixed `paste` in terminals"));
    markdown.isMarkdown = true;
    const QString htmlText = QStringLiteral("Call parseConfig() before startServer() returns");
    ClipboardItem html = text(htmlText);
    // The builder gets the plain text and the HTML of the same sentence; its preview and its code
    // segments are then both handed to the item.
    const RichPreviewBuilder::Result rich = RichPreviewBuilder::build(
        htmlText, QStringLiteral("<p>Call <code>parseConfig()</code> before <code>startServer()</code> returns</p>"));
    html.setRichPreview(rich.richPreview);
    html.setInlineCodeSegments(rich.inlineCodeSegments);
    ClipboardItem image = ClipboardItem::makeImage(ImageHandle::fromImage(landscapePhoto()));
    QFile file(folder.filePath(QStringLiteral("Quarterly report.pdf")));
    if (file.open(QIODevice::WriteOnly))
        file.write("%PDF-1.4\n");
    // Closing flushes the bytes out of the QFile's buffer before an item is made from the path.
    file.close();
    ClipboardItem fileItem = ClipboardItem::makeFile(QUrl::fromLocalFile(file.fileName()));
    ClipboardItem merged = text(QStringLiteral("First line of the notes\nSecond line of the notes\nThird line"));
    merged.isMerged = true;
    // Matches the three lines of the text above.
    merged.mergedCount = 3;
    ClipboardItem labelled = text(QStringLiteral("ghp_9f8e7d6c5b4a3f2e1d0c"));
    labelled.setCustomLabel(QStringLiteral("Deploy token"));
    labelled.customLabelColor = BoardAccentColor::purple;

    // Ages run from 20 seconds through minutes and hours to 30 hours, so the last item is more
    // than a day old.
    return {
        at(text(QStringLiteral("Meeting moved to Thursday at 3 pm, room 4.12")), 20),
        at(code, 60),
        at(markdown, 120),
        at(text(QStringLiteral("https://example.org/docs/getting-started")), 300),
        at(html, 600),
        at(image, 1800),
        at(fileItem, 3600),
        at(merged, 3600 * 5),
        at(labelled, 3600 * 30),
    };
}

} // namespace quorvane::test
