#include "ui/WatchedClipboard.h"

#include "platform/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace quorvane {

namespace {

const Pasteboard* installed = nullptr;

} // namespace

void WatchedClipboard::install(const Pasteboard* pasteboard) { installed = pasteboard; }

std::optional<QString> WatchedClipboard::text()
{
    if (!installed)
        return std::nullopt;
    const std::optional<PasteboardContents> contents = installed->currentContents();
    if (!contents || !contents->fileUrls.isEmpty())
        return std::nullopt;
    return contents->text;
}

bool WatchedClipboard::isClipboard(const QMimeData* source)
{
    // Qt's clipboard answers with the same object until its owner changes;
    // asking for it reads none of its data.
    return source && source == QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
}

} // namespace quorvane
