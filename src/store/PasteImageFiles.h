#pragma once

#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace quorvane {

struct ClipboardItem;

// The PNG files that stand for pictures when several are pasted as files.
// They live in the private temporary folder, readable by the user only,
// and stay there until the next sweep: the program that pastes them may
// read them long after the paste.
class PasteImageFiles {
public:
    explicit PasteImageFiles(QString dir);

    // "Quorvane_paste_<UUID>.png", the UUID upper-case without braces.
    static QString fileName(const QUuid& id);

    // Writes the item's picture as PNG (mode 0600) and returns the file's
    // URL. std::nullopt when the item has no picture, no PNG can be made
    // of it or the file could not be written: a URL is offered only for a
    // file that holds the picture.
    std::optional<QUrl> write(const ClipboardItem& item) const;

    // Removes every "Quorvane_paste_*.png" file in `dir`; errors are ignored.
    static void sweep(const QString& dir);

private:
    QString m_dir;
};

} // namespace quorvane
