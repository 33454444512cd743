#pragma once

#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace quorvane {

struct ClipboardItem;

// The PNG files that stand for pictures when several are pasted as files,
// or when a picture is dragged into another program. They live in the
// private temporary folder, readable by the user only, and stay there
// until the next sweep: the program that takes them may read them long
// after the paste or the drop.
class TemporaryImageFiles {
public:
    enum class Purpose { paste, drag };

    explicit TemporaryImageFiles(QString dir, Purpose purpose = Purpose::paste);

    // "Quorvane_paste_<UUID>.png" or "Quorvane_drag_<UUID>.png", the UUID
    // upper-case without braces. The same item always gets the same name,
    // so a later write replaces the earlier file.
    static QString fileName(const QUuid& id, Purpose purpose = Purpose::paste);

    // Writes the item's picture as PNG (mode 0600) and returns the file's
    // URL. std::nullopt when the item has no picture, no PNG can be made
    // of it or the file could not be written: a URL is offered only for a
    // file that holds the picture.
    std::optional<QUrl> write(const ClipboardItem& item) const;

    // Removes every file of either purpose in `dir`; errors are ignored.
    static void sweep(const QString& dir);

private:
    QString m_dir;
    Purpose m_purpose;
};

} // namespace quorvane
