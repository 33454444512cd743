/*
 * Carries out the menu entries that deal with files: revealing, copying a path or name, and saving
 * a picture. Both copies end in copyPlainText(), which writes through the store. Saving runs in a
 * fixed order (folder, PNG data, write, store, file manager), and each step that fails ends it
 * there.
 */
#include "picker/actions/FileActions.h"

#include "picker/actions/ImageFolderSaver.h"
#include "platform/FileManager.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "store/PasteboardWriter.h"
#include "ui/AppNotifications.h"

#include <QFileInfo>

namespace quorvane {

FileActions::FileActions(Services services) : m_services(std::move(services)) {}

void FileActions::revealInFinder(const ClipboardItem& item)
{
    if (m_services.fileManager && item.fileURL())
        m_services.fileManager->revealFile(item.fileURL()->toLocalFile());
}

void FileActions::copyFilePath(const ClipboardItem& item)
{
    // The plain path: no scheme, no percent-encoding.
    if (item.fileURL())
        copyPlainText(item.fileURL()->toLocalFile());
}

void FileActions::copyFilename(const ClipboardItem& item)
{
    copyPlainText(copiedFileName(item));
}

// A stored name wins even when the item also has a file URL. An item with neither gives an empty
// string, which copyFilename() still passes on to the clipboard.
QString FileActions::copiedFileName(const ClipboardItem& item)
{
    if (item.fileName())
        return *item.fileName();
    if (item.fileURL())
        return QFileInfo(item.fileURL()->toLocalFile()).fileName();
    return {};
}

// The text is wrapped in a temporary item only to obtain a payload; that item is not itself added
// to the store here.
void FileActions::copyPlainText(const QString& text)
{
    if (!m_services.store)
        return;
    ClipboardManager& store = *m_services.store;
    const PasteboardPayload payload = PasteboardWriter().payloadFor(ClipboardItem::makeText(text));
    store.writeOwn(payload);
}

std::optional<QString> FileActions::saveImageTo(const ClipboardItem& item, UserFolders::Folder folder)
{
    if (!m_services.store || !m_services.folders)
        return std::nullopt;
    const QString dir = m_services.folders->path(folder);
    // A folder without a path ends the save silently, unlike the two failures below, which are
    // logged and shown.
    if (dir.isEmpty())
        return std::nullopt;
    // A picture whose file went away gives no PNG: the user asked for a
    // file and gets none, so they are told, as by the other image tools.
    const QByteArray png = item.image.pngData();
    if (png.isEmpty()) {
        DiagnosticLogger::shared().logError(QStringLiteral("image_save_to_folder"), QStringLiteral("unreadable"));
        Q_EMIT AppNotifications::shared().actionError(unreadableImageMessage());
        return std::nullopt;
    }
    QString error;
    const std::optional<QString> saved =
        ImageFolderSaver::save(png, dir, ImageFolderSaver::baseName(m_services.store->clock().now()), &error);
    if (!saved) {
        DiagnosticLogger::shared().logError(QStringLiteral("image_save_to_folder"), error);
        Q_EMIT AppNotifications::shared().actionError(saveFailedMessage());
        return std::nullopt;
    }
    // The store gets the path save() settled on, which may carry a number such as " 2.png", so it
    // cannot be rebuilt from the base name.
    m_services.store->ignoreOwnSavedPicture(*saved);
    if (m_services.fileManager)
        m_services.fileManager->revealFile(*saved);
    return saved;
}

} // namespace quorvane
