#pragma once

#include <QString>
#include <QUuid>
#include <optional>

namespace quorvane {

struct ClipboardItem;

// The files the item tools hand to other programs or show in the preview:
// a picture's PNG copy for "Open in" and sharing, a text's file for the
// default application, and one folder per preview. They live in the
// private temporary folder (0700; files 0600), never in the shared /tmp,
// and sweep() removes them at start and quit.
class ToolTempFiles {
public:
    // `dir` empty: the application's private temporary folder.
    explicit ToolTempFiles(QString dir = {});

    QString dir() const;

    // "Quorvane_open_<UUID>.png": the item's picture as PNG, one file per
    // item, overwritten by a later call. None, after logging why, when the
    // item has no picture or the file could not be written.
    std::optional<QString> writeImageCopy(const ClipboardItem& item) const;
    // "Quorvane_share_<UUID>.txt": the item's text as UTF-8.
    std::optional<QString> writeTextCopy(const ClipboardItem& item) const;
    // A new empty folder "QuorvanePreview-<UUID>"; none when it could not
    // be made.
    std::optional<QString> makePreviewFolder() const;

    static QString imageCopyName(const QUuid& itemId);
    static QString textCopyName(const QUuid& itemId);

    // Removes every file and folder above from `dir`; failures are ignored.
    static void sweep(const QString& dir);

private:
    std::optional<QString> write(const QString& name, const QByteArray& data, const QString& logContext) const;

    QString m_dir;
};

} // namespace quorvane
