#include "store/HistoryFile.h"

#include "store/DiagnosticLogger.h"
#include "store/PersistentClipboardItem.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentMap>
#include <optional>

namespace quorvane {

namespace {

const QString historyFileName = QStringLiteral("history.json");
const QString imagesFolderName = QStringLiteral("images");

QString ensuredDir(const QString& path)
{
    // A failure shows up as a failed write later; nothing to do about it here.
    QDir().mkpath(path);
    return path;
}

// Writes the whole of `data` to `path` or leaves the old file as it was.
bool writeAtomically(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

struct Decoded {
    QList<PersistentClipboardItem> records;
    int undecodable = 0;
    QString firstError;
};

Decoded decodeRecords(const QJsonArray& array)
{
    Decoded out;
    for (const QJsonValue& element : array) {
        QString error;
        std::optional<PersistentClipboardItem> record;
        if (element.isObject())
            record = PersistentClipboardItem::fromJson(element.toObject(), DateStyle::ReferenceSeconds, &error);
        else
            error = QStringLiteral("element is not an object");
        if (record) {
            out.records.append(std::move(*record));
        } else {
            ++out.undecodable;
            if (out.firstError.isEmpty())
                out.firstError = error;
        }
    }
    return out;
}

// Image records decode their picture once to prove it whole, which is the
// slow part of a load; they are rebuilt in parallel. The others stay on the
// calling thread, where the icon theme may be read for file icons.
QList<std::optional<ClipboardItem>> rebuildAll(const QList<PersistentClipboardItem>& records, const QString& imageDir)
{
    QList<std::optional<ClipboardItem>> items(records.size());
    QList<qsizetype> imageIndexes;
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (records[i].isImage)
            imageIndexes.append(i);
        else
            items[i] = records[i].toClipboardItem(imageDir);
    }
    QtConcurrent::blockingMap(imageIndexes, [&](qsizetype i) { items[i] = records[i].toClipboardItem(imageDir); });
    return items;
}

} // namespace

HistoryFile::HistoryFile(const QString& historyDir, const Clock& clock) : m_dir(historyDir), m_clock(clock) {}

QString HistoryFile::historyDir() const
{
    return ensuredDir(m_dir);
}

QString HistoryFile::imagesDir() const
{
    return ensuredDir(QDir(historyDir()).filePath(imagesFolderName));
}

QString HistoryFile::historyPath() const
{
    return QDir(m_dir).filePath(historyFileName);
}

QString HistoryFile::imageFileNameFor(const ClipboardItem& item)
{
    return uuidText(item.id) + QStringLiteral(".png");
}

HistoryFile::LoadResult HistoryFile::load()
{
    LoadResult result;
    QFile file(QDir(historyDir()).filePath(historyFileName));
    if (!file.exists())
        return result;

    // Anything short of a JSON array is set aside rather than left to be
    // overwritten by the next save.
    auto unreadable = [&](const QString& reason, const QString& error) {
        result.movedAsidePath = moveAside();
        result.fileMovedAside = !result.movedAsidePath.isEmpty();
        result.cleanupAllowed = false;
        m_cleanupAllowed = false;
        LogDetails details{{QStringLiteral("reason"), reason},
                           {QStringLiteral("movedAside"), result.fileMovedAside ? QStringLiteral("yes")
                                                                                : QStringLiteral("no")}};
        if (!error.isEmpty())
            details.insert(QStringLiteral("error"), error);
        DiagnosticLogger::shared().log(QStringLiteral("HISTORY_FILE_UNREADABLE"), details);
        return result;
    };

    if (!file.open(QIODevice::ReadOnly))
        return unreadable(QStringLiteral("open-failed"), file.errorString());
    const QByteArray data = file.readAll();
    file.close();

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return unreadable(QStringLiteral("not-json"),
                          QStringLiteral("%1 at %2").arg(parseError.errorString()).arg(parseError.offset));
    if (!document.isArray())
        return unreadable(QStringLiteral("not-array"), QString());

    const Decoded decoded = decodeRecords(document.array());
    const QList<std::optional<ClipboardItem>> rebuilt = rebuildAll(decoded.records, imagesDir());
    int missing = 0;
    for (const auto& item : rebuilt) {
        if (item)
            result.items.append(*item);
        else
            ++missing;
    }
    result.droppedRecords = decoded.undecodable + missing;
    if (result.droppedRecords > 0) {
        LogDetails details{{QStringLiteral("undecodable"), QString::number(decoded.undecodable)},
                           {QStringLiteral("missing"), QString::number(missing)},
                           {QStringLiteral("kept"), QString::number(result.items.size())}};
        if (!decoded.firstError.isEmpty())
            details.insert(QStringLiteral("firstError"), decoded.firstError);
        DiagnosticLogger::shared().log(QStringLiteral("HISTORY_RECORDS_DROPPED"), details);
    }
    result.cleanupAllowed = m_cleanupAllowed;
    return result;
}

QString HistoryFile::moveAside()
{
    const QString source = historyPath();
    const QString base = source + QStringLiteral(".unreadable-")
                         + m_clock.now().toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    if (QFile::rename(source, target))
        return target;
    // Renaming can fail where copying does not (a file we may not delete).
    if (QFile::copy(source, target))
        return target;
    return {};
}

HistoryFile::SaveResult HistoryFile::save(const QList<ClipboardItem>& items)
{
    SaveResult result;
    const QString images = imagesDir();
    QJsonArray records;
    QSet<QString> validNames;

    for (const ClipboardItem& item : items) {
        std::optional<QString> imageName;
        if (item.isImage && !item.image.isNull()) {
            const QString name = imageFileNameFor(item);
            const QString path = QDir(images).filePath(name);
            const QFileInfo existing(path);
            // Image files are written once; one already there is kept as it is.
            if (existing.exists() || existing.isSymLink()) {
                imageName = name;
            } else {
                const QByteArray png = item.image.pngData();
                QString error;
                if (png.isEmpty()) {
                    error = QStringLiteral("no PNG data");
                } else if (writeAtomically(path, png, &error)) {
                    imageName = name;
                    ++result.imagesWritten;
                    item.image.adoptFile(path);
                }
                if (!imageName) {
                    ++result.imageWriteFailures;
                    DiagnosticLogger::shared().logError(QStringLiteral("history_image_write"), error);
                }
            }
        }
        if (imageName)
            validNames.insert(*imageName);
        records.append(PersistentClipboardItem::fromItem(item, imageName).toJson(DateStyle::ReferenceSeconds));
    }

    QString error;
    result.historyWritten = writeAtomically(QDir(historyDir()).filePath(historyFileName),
                                            QJsonDocument(records).toJson(QJsonDocument::Compact), &error);
    if (!result.historyWritten)
        DiagnosticLogger::shared().logError(QStringLiteral("history_write"), error);

    if (m_cleanupAllowed) {
        result.orphansRemoved = removeOrphans(validNames);
        result.cleanupRan = true;
    }
    return result;
}

int HistoryFile::removeOrphans(const QSet<QString>& validNames) const
{
    const QDir dir(imagesDir());
    if (!dir.exists())
        return 0;
    int removed = 0;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (validNames.contains(entry.fileName()))
            continue;
        // A link goes, never what it points to.
        const bool ok = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                             : QFile::remove(entry.filePath());
        if (ok)
            ++removed;
    }
    return removed;
}

HistoryFile::WipeResult HistoryFile::wipe() const
{
    WipeResult result;
    QDir(m_dir).removeRecursively();
    historyDir();
    // Whatever removeRecursively() could not delete is still there.
    QStringList left;
    QDirIterator it(m_dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (!it.fileInfo().isDir() || it.fileInfo().isSymLink())
            left.append(QDir(m_dir).relativeFilePath(it.filePath()));
    }
    if (!QFileInfo(m_dir).isDir())
        result.error = QStringLiteral("the folder could not be made again");
    else if (!left.isEmpty())
        result.error = QStringLiteral("%1 file(s) could not be deleted").arg(left.size());
    else if (!QDir(m_dir).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        result.error = QStringLiteral("folders could not be deleted");
    result.ok = result.error.isEmpty();
    return result;
}

} // namespace quorvane
