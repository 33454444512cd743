#pragma once

#include "boards/BoardItem.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace quorvane {

// What becomes of one thing dropped onto the board panel. Only regular
// files on this computer are taken: a folder is reported, a remote address
// refused, and nothing is ever fetched.
struct BoardDrop {
    enum class Kind {
        addAsset,      // copy the file into the board as an image, video or file item
        addText,       // a text document: its text goes to Add Text
        notLocal,      // not a file on this computer
        folder,        // a folder: its files have to be dropped themselves
        unreadable,    // missing, or not a regular file
    };
    Kind kind = Kind::unreadable;
    QString path;                      // the local file
    BoardItemType type = BoardItemType::file;
    std::optional<QString> mimeType;
    std::optional<qint64> size;
    bool askBeforeImport = false;      // larger than largeFileBytes: ask the user first

    // The notice for a drop that is not taken; empty for the others.
    QString problem() const;
};

namespace BoardDropRouter {

// Files above this size are imported only after the user agreed.
inline constexpr qint64 largeFileBytes = 52'428'800;

BoardDrop route(const QUrl& url);

} // namespace BoardDropRouter

} // namespace quorvane
