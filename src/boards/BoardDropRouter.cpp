/*
 * Sorts one dropped URL into a BoardDrop by tests in a fixed order: local or not, folder, regular
 * file, then extension. The first test that settles the kind returns at once, so only an addAsset
 * drop carries a MIME type or a size. Nothing is opened or read here; problem() words a refusal
 * from the kind and path alone.
 */
#include "boards/BoardDropRouter.h"

#include "boards/BoardFileTypes.h"

#include <QFileInfo>

namespace quorvane {

QString BoardDrop::problem() const
{
    const QString name = QFileInfo(path).fileName();
    switch (kind) {
    case Kind::notLocal:
        return QStringLiteral("Only files on this computer can be added to a board");
    case Kind::folder:
        return QStringLiteral("\u201C") + name + QStringLiteral("\u201D is a folder \u2014 drop the files inside it instead");
    case Kind::unreadable:
        return QStringLiteral("Could not read \u201C") + name + QStringLiteral("\u201D");
    case Kind::addAsset:
    case Kind::addText:
        break;
    }
    return {};
}

BoardDrop BoardDropRouter::route(const QUrl& url)
{
    BoardDrop drop;
    if (!url.isLocalFile()) {
        drop.kind = BoardDrop::Kind::notLocal;
        return drop;
    }
    drop.path = url.toLocalFile();
    const QFileInfo info(drop.path);
    if (info.isDir()) {
        drop.kind = BoardDrop::Kind::folder;
        return drop;
    }
    if (!info.exists() || !info.isFile()) {
        drop.kind = BoardDrop::Kind::unreadable;
        return drop;
    }
    // suffix() takes what follows the last dot, and category() needs it in lower case:
    // "Trip.Final.MOV" gives "mov".
    const QString extension = info.suffix().toLower();
    const auto category = BoardFileTypes::category(extension);
    if (category == BoardFileTypes::Category::text) {
        drop.kind = BoardDrop::Kind::addText;
        return drop;
    }
    drop.kind = BoardDrop::Kind::addAsset;
    drop.type = BoardFileTypes::itemType(category);
    drop.mimeType = BoardFileTypes::mimeType(extension);
    drop.size = info.size();
    // Strictly above: exactly 52,428,800 bytes asks nothing, one byte more does.
    drop.askBeforeImport = *drop.size > largeFileBytes;
    return drop;
}

} // namespace quorvane
