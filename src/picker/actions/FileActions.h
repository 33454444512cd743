#pragma once

#include "platform/UserFolders.h"
#include "store/ClipboardItem.h"

#include <optional>

namespace quorvane {

class ClipboardManager;
class FileManager;

// The file entries of the item menu: a file shown in the file manager,
// its path or name copied, a picture saved into one of the user's folders.
// They touch files, the file manager and the clipboard only: no history
// item, no notice of success. Main thread.
class FileActions {
public:
    struct Services {
        ClipboardManager* store = nullptr;    // the clipboard and its change count
        FileManager* fileManager = nullptr;   // none: no "Show in File Manager"
        UserFolders* folders = nullptr;       // none: no "Save to"
    };

    explicit FileActions(Services services);

    bool canReveal() const { return m_services.fileManager != nullptr; }
    bool canSave() const { return m_services.folders != nullptr; }

    void revealInFinder(const ClipboardItem& item);
    void copyFilePath(const ClipboardItem& item);
    void copyFilename(const ClipboardItem& item);
    // The saved file, named after the store's clock and shown selected in
    // the file manager; none when nothing was saved (then nothing is shown;
    // a picture that cannot be read, its file gone, and a failed write are
    // told to the user).
    std::optional<QString> saveImageTo(const ClipboardItem& item, UserFolders::Folder folder);

    // The name "Copy Filename" copies: the stored display name, else the
    // file's last path component, else nothing.
    static QString copiedFileName(const ClipboardItem& item);

    static QString saveFailedMessage() { return QStringLiteral("Couldn't save the image"); }
    static QString unreadableImageMessage() { return QStringLiteral("Couldn't read this image"); }

private:
    void copyPlainText(const QString& text);

    Services m_services;
};

} // namespace quorvane
