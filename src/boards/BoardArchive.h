#pragma once

#include "boards/Board.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileDevice>
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>
#include <variant>

namespace quorvane {

class BoardStore;

// The board archive (".qvboard"): one board as a zip of "board.json", the
// manifest, and an "assets/" folder with one file per asset item, named by
// the item's asset file name. It carries a board between libraries; an
// import always makes a new board and never changes an existing one.
//
// Archives come from outside, so an import never extracts: it reads the
// manifest within a size cap and takes each asset only from a plain-file
// entry "assets/<one name>", streamed under a new name into the new
// board's own folder. What is written is bounded by what each entry
// declares, checked as its bytes come (an entry whose bytes run past its
// declaration is refused there), and by the room on the disk, checked for
// all the declarations before the first byte is written. A board may hold
// files of any size and of any content, however well they compress (a
// blank picture in a raw format, a log): none that fits the disk is
// refused, and an archive that claims more than the disk has writes
// nothing.
namespace BoardArchive {

inline constexpr qint64 supportedFormatVersion = 1;
inline constexpr qint64 maxManifestBytes = 16LL * 1024 * 1024;
// Boards made by hand hold dozens of items, and one split from the largest
// text file the panel takes in holds a few thousand; a manifest within its
// size cap could list some 300,000, each a row, a search entry and a slot of
// every save. Larger boards are refused.
inline constexpr qsizetype maxItems = 10000;

// Room an import leaves free, so that the history, settings and log can
// still be saved once the board is in.
inline constexpr qint64 reservedFreeBytes = 256LL << 20;

// The contents of "board.json".
struct Manifest {
    qint64 formatVersion = supportedFormatVersion;
    QString exportedFrom;   // "Quorvane <version>"
    QDateTime exportedAt;
    QString name;
    QList<BoardItem> items;
    std::optional<BoardAccentColor> accentColor;
    bool isPinned = false;

    // Pretty-printed JSON with sorted keys.
    QByteArray encode() const;
    // None when a required key is missing or has the wrong type, the date
    // is not an internet date, or a colour or item does not read.
    static std::optional<Manifest> decode(const QByteArray& json, QString* error = nullptr);
};

struct ExportError {
    enum class Kind { manifestEncodingFailed, zipFailed, moveFailed };
    Kind kind;
    QString detail;
    // The alert's text.
    QString description() const;
};

struct ImportError {
    enum class Kind { unzipFailed, manifestDecodingFailed, formatTooNew, manifestMissing, saveFailed, notEnoughSpace };
    Kind kind;
    QString detail;
    qint64 found = 0;     // formatTooNew: the archive's version; notEnoughSpace: bytes needed
    qint64 supported = supportedFormatVersion; // notEnoughSpace: bytes free
    QString description() const;
};

// Writes the archive of `board`, whose files are read from its folder under
// `assetsBaseDirectory`, to `destinationPath`, replacing a file there only
// once the new one is complete. An item whose file is missing (or cannot be
// read) stays in the manifest without its file, and its name as the user
// sees it goes into `itemsWithoutFile`, so the user can be told. The
// archive is readable by its owner alone unless `permissions` open it to
// others. Every file it holds is one readArchive() takes back, whatever its
// size. Blocks; runs off the main thread.
std::optional<ExportError> exportBoard(const Board& board, const QString& assetsBaseDirectory,
                                       const QString& destinationPath, QStringList* itemsWithoutFile = nullptr,
                                       QFileDevice::Permissions permissions = QFileDevice::ReadOwner
                                                                             | QFileDevice::WriteOwner);
// The name of an item as the user sees it: its own label, else its title.
QString shownName(const BoardItem& item);

// What the first, off-main-thread half of an import made: the asset files
// are in place under the new board's id; the board is not in the library.
struct PreparedImport {
    QUuid boardId;
    QString name;           // as the manifest has it
    QList<BoardItem> items; // kept items, with their new ids and file names
    std::optional<BoardAccentColor> accentColor;
    bool isPinned = false;
    int assetsCarried = 0;
    int itemsSkipped = 0;
    // Of the skipped: items whose file the archive holds but that was
    // refused (larger than it declared, encrypted, damaged, no room left).
    int itemsRefused = 0;
    qint64 formatVersion = 0;
};

struct ImportResult {
    Board savedBoard;
    int assetsCarried = 0;
    int itemsSkipped = 0;
    int itemsRefused = 0; // of the skipped, as in PreparedImport
};

// Free bytes on the file system of a path (DiskSpace::availableBytes
// unless a test says otherwise); none when unknown.
using FreeSpace = std::function<std::optional<qint64>(const QString& path)>;

// Reads the archive and copies its safe assets into a new folder under
// `assetsBaseDirectory`: each asset once, however many items name it, and
// only as far as it declares; refused whole, before anything is written,
// when the declarations do not leave the disk its reserve. Any thread.
std::variant<PreparedImport, ImportError> readArchive(const QString& archivePath, const QString& assetsBaseDirectory,
                                                      const FreeSpace& freeSpace = {});
// Enters a prepared board at the top of the library under a name no board
// has ("Name (2)" ...). On the library's thread. A board that cannot be
// entered takes its asset folder with it.
std::variant<ImportResult, ImportError> finishImport(const PreparedImport& prepared, BoardStore& library);
// Both halves; from another thread the second runs on the library's
// thread, which must not be waiting for this one.
std::variant<ImportResult, ImportError> importBoard(const QString& archivePath, BoardStore& library);

// Why items of imported boards were left out, in one or two sentences:
// "2 items couldn't be added because the referenced file wasn't in the
// archive." for those whose file the archive lacks, the same with "was too
// large or damaged" for the `refused` among the `skipped`. `noun` names one
// item ("item", "board item").
QString leftOutItemsText(qint64 skipped, qint64 refused, const QString& noun = QStringLiteral("item"));

// The board name stored in an archive, read through the same checks;
// none when the archive or its manifest cannot be read.
std::optional<QString> peekName(const QString& archivePath);

} // namespace BoardArchive

} // namespace quorvane
