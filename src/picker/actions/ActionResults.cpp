/*
 * Builds the history item for a tool's text or picture, hands it to the store and then announces
 * its id through AppNotifications, so the announcement comes after the insert. The static builders
 * take the time as an argument and touch no store, so a worker can run them; the insert methods
 * read the store's clock. Long text can be split in two: prepareTextResult() does the work early
 * and insertPreparedTextResult() delivers it.
 */
#include "picker/actions/ActionResults.h"

#include "platform/Clock.h"
#include "platform/ImageHandle.h"
#include "store/ClipboardManager.h"
#include "store/PasteboardWriter.h"
#include "ui/AppNotifications.h"

namespace quorvane {

ActionResults::ActionResults(ClipboardManager& store) : m_store(store) {}

ClipboardItem ActionResults::textResultItem(const QString& text, const QDateTime& now)
{
    // Only the plain text: no source, label, category or rich forms, and no
    // code or Markdown detection.
    ClipboardItem item = ClipboardItem::makeText(text);
    item.timestamp = now;
    return item;
}

ClipboardItem ActionResults::imageResultItem(const QImage& image, const QDateTime& now)
{
    ClipboardItem item = ClipboardItem::makeImage(ImageHandle::fromImage(image));
    // Sizes in points: a picture drawn for a denser screen counts its
    // pixels once per point.
    const QSizeF points = QSizeF(image.size()) / (image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0);
    // A 200 by 100 pixel image with ratio 2 is recorded as 100 by 50 points, and the preview text
    // is made from that same size.
    item.setImageSize(points);
    item.preview = ClipboardItem::imagePreview(points);
    item.timestamp = now;
    item.sourceApp = QStringLiteral("Quorvane");
    return item;
}

ClipboardItem ActionResults::insertTextResultUnconfirmed(const QString& text)
{
    const ClipboardItem item = textResultItem(text, m_store.clock().now());
    // No actionConfirmed here: the caller emits it itself with the id of the returned item.
    m_store.insertToolResult(item);
    return item;
}

ClipboardItem ActionResults::insertTextResult(const QString& text)
{
    const ClipboardItem item = insertTextResultUnconfirmed(text);
    Q_EMIT AppNotifications::shared().actionConfirmed(item.id);
    return item;
}

ActionResults::PreparedText ActionResults::prepareTextResult(const QString& text, const QDateTime& now)
{
    PreparedText prepared;
    prepared.item = textResultItem(text, now);
    // The payload is built here so that the insert only has to pass it on.
    prepared.payload = PasteboardWriter().payloadFor(prepared.item);
    return prepared;
}

void ActionResults::insertPreparedTextResult(const PreparedText& prepared)
{
    m_store.insertToolResult(prepared.item, prepared.payload);
    Q_EMIT AppNotifications::shared().actionConfirmed(prepared.item.id);
}

ClipboardItem ActionResults::insertImageResult(const QImage& image)
{
    const ClipboardItem item = imageResultItem(image, m_store.clock().now());
    m_store.insertToolResult(item);
    Q_EMIT AppNotifications::shared().actionConfirmed(item.id);
    return item;
}

} // namespace quorvane
