#include "store/HistoryFile.h"

#include "platform/AtomicFileWriter.h"
#include "platform/BatchedFileWriter.h"
#include "platform/FolderSweep.h"
#include "platform/HeapPolicy.h"
#include "platform/ImageHandle.h"
#include "platform/PrivateFolder.h"
#include "store/DiagnosticLogger.h"
#include "store/JsonArrayStream.h"
#include "store/PersistentClipboardItem.h"
#include "store/TextPacker.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <optional>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane {

namespace {

const QString historyFileName = QStringLiteral("history.json");
const QString imagesFolderName = QStringLiteral("images");
const QString clearedFolderName = QStringLiteral("cleared");
const QString textsFolderName = QStringLiteral("texts");
const QString setAsidePrefix = QStringLiteral("history.json.unreadable-");
const QString pngSuffix = QStringLiteral(".png");
const QString thumbnailSuffix = QStringLiteral(".thumb.png");
// The least of the file a thread parses at once: enough to keep it busy
// for a few milliseconds.
constexpr qsizetype minimumGroupBytes = 256 * 1024;

QString ensuredDir(const QString& path)
{
    // A failure shows up as a failed write later, which is reported there.
    PrivateFolder::ensure(path);
    return path;
}

QString yesNo(bool value) { return value ? QStringLiteral("yes") : QStringLiteral("no"); }

bool isGoneError(int error) { return error == ENOENT || error == ENOTDIR; }

// The file behind a handle was deleted: nothing is left to write from.
bool isFileGone(const QString& path)
{
    struct stat info;
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) != 0 && isGoneError(errno);
}


// Many items come from the same few applications and windows: each name is
// held once and shared by every record that carries it.
class SharedTexts {
public:
    void share(std::optional<QString>& text)
    {
        if (!text)
            return;
        const auto held = m_texts.constFind(*text);
        if (held != m_texts.cend())
            *text = *held;
        else
            m_texts.insert(*text);
    }

private:
    QSet<QString> m_texts;
};

bool stopAsked(const std::atomic<bool>* stop) { return stop && stop->load(std::memory_order_relaxed); }

// The elements of the JSON array in `data`, parsed in groups on the
// threads of the pool, so that a long history is read on every core and a
// stop waits for one group at most. None when the groups do not parse, or
// `data` is not an array at its top level: the file is then parsed whole,
// which finds what is wrong with it.
//
// One group per thread, each of at least `minimumGroupBytes`: what a
// thread's parse leaves in its own heap then goes as one piece when the
// group is freed, and the allocator returns it. Many smaller groups per
// thread left that heap in pieces it kept (some 0.1 KB for each record
// held after a long load).
std::optional<QList<QJsonArray>> parseInGroups(const QByteArray& data, const std::atomic<bool>* stop)
{
    const char* p = data.constData();
    const qsizetype n = data.size();
    const qsizetype threads = qMax(1, QThreadPool::globalInstance()->maxThreadCount());
    const qsizetype groupBytes = qMax(minimumGroupBytes, n / threads + 1);
    const auto isSpace = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    qsizetype i = 0;
    while (i < n && isSpace(p[i]))
        ++i;
    if (i >= n || p[i] != '[')
        return std::nullopt;
    ++i;
    // Each group is a run of elements between two top-level commas; it is
    // parsed as an array of its own.
    struct Span {
        qsizetype start;
        qsizetype length;
    };
    QList<Span> groups;
    qsizetype groupStart = i;
    int depth = 0;
    bool inString = false;
    bool afterComma = false;
    bool closed = false;
    for (; i < n && !closed; ++i) {
        const char c = p[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (isSpace(c))
            continue;
        const bool wasAfterComma = std::exchange(afterComma, false);
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth > 0) {
                --depth;
                continue;
            }
            if (c != ']' || wasAfterComma)
                return std::nullopt;
            if (groupStart < i)
                groups.append({groupStart, i - groupStart});
            closed = true;
        } else if (c == ',' && depth == 0) {
            afterComma = true;
            if (i - groupStart >= groupBytes) {
                groups.append({groupStart, i - groupStart});
                groupStart = i + 1;
            }
        }
    }
    while (i < n && isSpace(p[i]))
        ++i;
    if (!closed || i != n)
        return std::nullopt;

    // Threads of their own, ended with the parse. Each thread keeps some
    // small blocks it freed for its own next requests; a pool thread lives
    // on idle for half a minute, past the trim after the load, and those
    // blocks, spread over the heap it parsed in, held a page each in memory
    // for good (some 0.5 MB per thread). An ended thread hands them back to
    // its heap, which is empty once its groups are freed.
    QThreadPool parseThreads;
    parseThreads.setMaxThreadCount(int(threads));
    const QList<std::optional<QJsonArray>> parsed =
        QtConcurrent::blockingMapped(&parseThreads, groups, [&data, stop](const Span& span) -> std::optional<QJsonArray> {
            if (stopAsked(stop))
                return QJsonArray();
            QByteArray group;
            group.reserve(span.length + 2);
            group.append('[').append(QByteArrayView(data.constData() + span.start, span.length)).append(']');
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(group, &error);
            if (error.error != QJsonParseError::NoError || !document.isArray())
                return std::nullopt;
            return document.array();
        });
    QList<QJsonArray> arrays;
    arrays.reserve(parsed.size());
    for (const std::optional<QJsonArray>& array : parsed) {
        if (!array)
            return std::nullopt;
        arrays.append(*array);
    }
    return arrays;
}

// An item to write, the name of its picture in the images folder, and
// that of the file that holds its text when it lies in one.
struct RecordToWrite {
    const ClipboardItem* item;
    std::optional<QString> imageName;
    std::optional<QString> textName;
};

// Takes every text longer than `longerThan` out of the record, leaving it
// empty, for the stream to write straight from the text: the record's JSON
// then holds no copy of a long text.
QList<JsonArrayStream::LongMember> takeLongTexts(PersistentClipboardItem& r, qsizetype longerThan)
{
    QList<JsonArrayStream::LongMember> taken;
    const auto take = [&](const char* key, QString& text) {
        if (text.size() > longerThan)
            taken.append({QLatin1String(key), std::exchange(text, QStringLiteral(""))});
    };
    const auto takeOptional = [&](const char* key, std::optional<QString>& text) {
        if (text)
            take(key, *text);
    };
    // Every text member toJson writes, by the same key.
    take("content", r.content);
    take("preview", r.preview);
    takeOptional("sourceApp", r.sourceApp);
    takeOptional("detectedLanguage", r.detectedLanguage);
    takeOptional("filePath", r.filePath);
    takeOptional("fileName", r.fileName);
    takeOptional("imageFileName", r.imageFileName);
    takeOptional("rtfBase64", r.rtfBase64);
    takeOptional("htmlBase64", r.htmlBase64);
    takeOptional("category", r.category);
    takeOptional("translation", r.translation);
    takeOptional("translationTargetLanguage", r.translationTargetLanguage);
    takeOptional("translationSourceLanguage", r.translationSourceLanguage);
    takeOptional("sourceWindowTitle", r.sourceWindowTitle);
    takeOptional("sourceContextBefore", r.sourceContextBefore);
    takeOptional("sourceContextAfter", r.sourceContextAfter);
    takeOptional("customLabel", r.customLabel);
    return taken;
}

// Texts longer than this go from the item straight to the file.
constexpr qsizetype longTextUnits = 16 * 1024;

// The records are encoded and written one at a time: the save holds one
// record encoded, never the whole history (a copy of every text), and a
// long text not even once.
bool writeRecords(const QString& path, const QList<RecordToWrite>& records, QString* error)
{
    const auto produce = [&records](QIODevice& out, QString* reason) {
        JsonArrayStream stream(out);
        for (const RecordToWrite& toWrite : records) {
            PersistentClipboardItem record =
                PersistentClipboardItem::fromItem(*toWrite.item, toWrite.imageName, toWrite.textName);
            const QList<JsonArrayStream::LongMember> longTexts = takeLongTexts(record, longTextUnits);
            if (!stream.append(record.toJson(DateStyle::ReferenceSeconds), longTexts)) {
                *reason = stream.error();
                return false;
            }
        }
        if (!stream.finish()) {
            *reason = stream.error();
            return false;
        }
        return true;
    };
    return AtomicFileWriter::writeStreamed(path, produce, error);
}

// What became of one record at load.
struct Rebuilt {
    std::optional<ClipboardItem> item;
    bool unreadableImage = false; // kept, but its picture could not be looked at
    QString imageName;
};

QSize recordedSize(const PersistentClipboardItem& record)
{
    if (!record.imageWidth || !record.imageHeight)
        return {};
    const double w = *record.imageWidth;
    const double h = *record.imageHeight;
    if (!std::isfinite(w) || !std::isfinite(h) || w < 1 || h < 1 || w > 1e6 || h > 1e6)
        return {};
    return QSize(int(w), int(h));
}

// A picture of our own history is taken on trust: it must exist as a
// regular file, and its recorded size and stored thumbnail stand in for
// a decode. Whether it is whole is looked at later, off the main thread.
Rebuilt rebuildStoredImage(const PersistentClipboardItem& record, const QString& imageDir)
{
    Rebuilt out;
    const std::optional<QString> name = record.usableImageFileName();
    if (!name)
        return out;
    out.imageName = *name;
    const QString path = QDir(imageDir).filePath(*name);
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        if (isGoneError(errno))
            return out;
        // Not gone, only out of reach for now: the record stays.
        out.unreadableImage = true;
        out.item = record.toImageItem(ImageHandle::fromStoredFile(path, recordedSize(record)));
        return out;
    }
    // A link could point anywhere, a folder is no picture.
    if (!S_ISREG(info.st_mode))
        return out;

    // Even the thumbnail is read later, when the list first needs it or
    // the check after start-up comes to it.
    const QString thumbPath = QDir(imageDir).filePath(HistoryFile::thumbnailFileNameFor(*name));
    const ImageHandle image = ImageHandle::fromStoredFile(path, recordedSize(record), thumbPath);
    if (!image.size().isValid()) {
        // No recorded size and no readable header: a picture that cannot be
        // opened stays; one that opens but is no picture is dropped.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            return out;
        out.unreadableImage = true;
    }
    out.item = record.toImageItem(image);
    return out;
}

// What the records of `arrays` become, one at a time: each record is
// turned into its item and dropped before the next is read, so that what
// a record needed only on its way leaves no holes between the items kept.
// An image record costs a look at its file and the read of a small
// thumbnail: little enough to stay on the calling thread, which a pool of
// threads would only delay on a busy machine.
struct Restored {
    QList<ClipboardItem> items;
    int undecodable = 0;
    int missing = 0;
    int unreadableImages = 0;
    QString firstError;
    QSet<QString> unreadableImageNames;
    // The long texts, by item: the file each was read from, or none when
    // the record held it itself.
    QHash<QUuid, std::optional<QString>> longTexts;
};

Restored restoreRecords(QList<QJsonArray>& arrays, const QString& imageDir, HistoryTexts& texts,
                        const std::atomic<bool>* stop)
{
    Restored out;
    qsizetype count = 0;
    for (const QJsonArray& array : std::as_const(arrays))
        count += array.size();
    out.items.reserve(count);
    SharedTexts shared;
    TextPacker packer;
    for (QJsonArray& array : arrays) {
        for (const QJsonValue& element : std::as_const(array)) {
            if (stopAsked(stop))
                return out;
            QString error;
            std::optional<PersistentClipboardItem> record;
            if (element.isObject())
                record = PersistentClipboardItem::fromJson(element.toObject(), DateStyle::ReferenceSeconds, &error);
            else
                error = QStringLiteral("element is not an object");
            if (!record) {
                ++out.undecodable;
                if (out.firstError.isEmpty())
                    out.firstError = error;
                continue;
            }
            // A text in a file of its own: one that is gone is lost like a
            // picture that is, one that cannot be read is kept aside with
            // the file that names it, as a record that does not decode.
            if (record->contentFileName && !record->isImage && !record->isFile) {
                HistoryTexts::Read text;
                if (HistoryTexts::isFileName(*record->contentFileName))
                    text = texts.read(*record->contentFileName);
                else
                    text.error = QStringLiteral("\"contentFileName\" is no text file's name");
                if (text.gone) {
                    ++out.missing;
                    continue;
                }
                if (!text.text) {
                    ++out.undecodable;
                    if (out.firstError.isEmpty())
                        out.firstError = text.error;
                    continue;
                }
                record->content = std::move(*text.text);
            }
            shared.share(record->sourceApp);
            shared.share(record->sourceWindowTitle);
            Rebuilt rebuilt;
            if (record->isImage)
                rebuilt = rebuildStoredImage(*record, imageDir);
            else
                rebuilt.item = record->toClipboardItem(imageDir, &packer);
            if (rebuilt.item && HistoryTexts::isLong(*rebuilt.item)) {
                out.longTexts.insert(rebuilt.item->id, record->contentFileName);
                if (record->contentFileName)
                    texts.noteStored(rebuilt.item->id, *record->contentFileName, rebuilt.item->content);
            }
            if (rebuilt.unreadableImage) {
                ++out.unreadableImages;
                out.unreadableImageNames.insert(rebuilt.imageName);
            }
            if (rebuilt.item)
                out.items.append(std::move(*rebuilt.item));
            else
                ++out.missing;
        }
        // The parsed group is of no more use.
        array = QJsonArray();
    }
    return out;
}

// Every "<UUID>.png" written anywhere in `bytes`, read as damaged as it
// may be: names in a file cut short or mangled are found all the same.
QSet<QString> pictureNamesIn(const QByteArray& bytes)
{
    QSet<QString> names;
    constexpr qsizetype uuidLength = 36;
    const auto isHex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    for (qsizetype at = bytes.indexOf(".png"); at >= 0; at = bytes.indexOf(".png", at + 4)) {
        if (at < uuidLength)
            continue;
        const QByteArray uuid = bytes.mid(at - uuidLength, uuidLength);
        bool ok = true;
        for (qsizetype i = 0; i < uuidLength && ok; ++i)
            ok = (i == 8 || i == 13 || i == 18 || i == 23) ? uuid[i] == '-' : isHex(uuid[i]);
        if (ok)
            names.insert(QString::fromLatin1(uuid) + pngSuffix);
    }
    return names;
}

// A PNG file ends with its IEND chunk: the cheap proof that a picture was
// not cut short, without decoding it.
bool pngEndsWhole(QFile& file)
{
    if (file.size() < 12 || !file.seek(file.size() - 12))
        return false;
    const QByteArray end = file.read(12);
    return end.size() == 12 && end.mid(4, 4) == "IEND";
}

HistoryFile::ImageState probeImage(const QString& path)
{
    using State = HistoryFile::ImageState;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return isGoneError(errno) ? State::Gone : State::Unreadable;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return State::Unreadable;
    }
    if (file.size() == 0)
        return State::Damaged;
    QImageReader reader(&file);
    const QByteArray format = reader.format();
    const QSize size = reader.size();
    if (file.error() != QFileDevice::NoError)
        return State::Unreadable;
    if (format.isEmpty() || !size.isValid())
        return State::Damaged;
    if (format == "png") {
        const bool whole = pngEndsWhole(file);
        if (file.error() != QFileDevice::NoError)
            return State::Unreadable;
        if (!whole)
            return State::Damaged;
    }
    return State::Whole;
}

// The picture's file when it lies in `folder`, else none.
std::optional<QString> fileIn(const ImageHandle& image, const QString& folder)
{
    const QString path = image.filePath();
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (QDir::cleanPath(info.absolutePath()) != QDir::cleanPath(QDir(folder).absolutePath()))
        return std::nullopt;
    return info.fileName();
}

// Moves a picture and its thumbnail from one folder to another; the
// handle follows the picture.
void movePicture(const ImageHandle& image, const QString& from, const QString& to)
{
    const std::optional<QString> name = fileIn(image, from);
    if (!name)
        return;
    const QString target = QDir(to).filePath(*name);
    QFile::remove(target);
    if (!QFile::rename(QDir(from).filePath(*name), target))
        return;
    image.adoptFile(target);
    const QString thumb = HistoryFile::thumbnailFileNameFor(*name);
    QFile::remove(QDir(to).filePath(thumb));
    QFile::rename(QDir(from).filePath(thumb), QDir(to).filePath(thumb));
}

} // namespace

HistoryFile::HistoryFile(const QString& historyDir, const Clock& clock)
    : m_dir(historyDir)
    , m_clock(clock)
    , m_texts(QDir(historyDir).filePath(textsFolderName))
{
}

QString HistoryFile::historyDir() const
{
    return ensuredDir(m_dir);
}

QString HistoryFile::imagesDir() const
{
    return ensuredDir(QDir(historyDir()).filePath(imagesFolderName));
}

QString HistoryFile::clearedImagesDir() const
{
    return QDir(m_dir).filePath(clearedFolderName);
}

QString HistoryFile::textsDir() const
{
    return m_texts.folder();
}

void HistoryFile::setTextsWrittenHandler(std::function<void()> written) { m_texts.setWrittenHandler(std::move(written)); }

bool HistoryFile::isWritingTexts() const { return m_texts.isWriting(); }

void HistoryFile::waitForTexts() { m_texts.waitForWrites(); }

QString HistoryFile::historyPath() const
{
    return QDir(m_dir).filePath(historyFileName);
}

QString HistoryFile::imageFileNameFor(const ClipboardItem& item)
{
    return uuidText(item.id) + pngSuffix;
}

QString HistoryFile::thumbnailFileNameFor(const QString& imageFileName)
{
    const QString base = imageFileName.endsWith(pngSuffix) ? imageFileName.chopped(pngSuffix.size()) : imageFileName;
    return base + thumbnailSuffix;
}

bool HistoryFile::cleanupAllowed() const
{
    return !m_historyWriteBlocked && m_unreadableImages.isEmpty();
}

HistoryFile::LoadResult HistoryFile::load(const std::atomic<bool>* stop)
{
    LoadResult result = readHistory(stop);
    if (stopAsked(stop)) {
        result = LoadResult();
        result.stopped = true;
    }
    // The parsed file and the records it gave are gone by now; their blocks
    // lie between the items kept.
    returnFreedMemory();
    return result;
}

HistoryFile::LoadResult HistoryFile::readHistory(const std::atomic<bool>* stop)
{
    LoadResult result;
    const QString images = imagesDir();
    // Nothing can undo a clear of an earlier run: its pictures go.
    QDir(clearedImagesDir()).removeRecursively();
    // A save killed before its rename left a whole copy of the history.
    for (const QString& name : AtomicFileWriter::removeLeftovers(historyPath()))
        DiagnosticLogger::shared().log(QStringLiteral("SAVE_LEFTOVER_REMOVED"), {{QStringLiteral("file"), name}});
    m_texts.removeLeftovers();

    QFile file(historyPath());
    if (!file.exists())
        return result;

    // Anything short of a JSON array is set aside rather than left to be
    // overwritten by the next save.
    auto unreadable = [&](const QString& reason, const QString& error) {
        result.movedAsidePath = moveAside();
        result.fileMovedAside = !result.movedAsidePath.isEmpty();
        // Neither moved nor copied: the file must then not be overwritten.
        m_historyWriteBlocked = !result.fileMovedAside;
        LogDetails details{{QStringLiteral("reason"), reason},
                           {QStringLiteral("movedAside"), yesNo(result.fileMovedAside)}};
        if (!error.isEmpty())
            details.insert(QStringLiteral("error"), error);
        DiagnosticLogger::shared().log(QStringLiteral("HISTORY_FILE_UNREADABLE"), details);
        return result;
    };

    if (!file.open(QIODevice::ReadOnly))
        return unreadable(QStringLiteral("open-failed"), file.errorString());
    QByteArray data = file.readAll();
    const bool readFailed = file.error() != QFileDevice::NoError;
    file.close();
    if (readFailed)
        return unreadable(QStringLiteral("read-failed"), file.errorString());
    if (stopAsked(stop))
        return result;

    std::optional<QList<QJsonArray>> arrays = parseInGroups(data, stop);
    if (!arrays) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            return unreadable(QStringLiteral("not-json"),
                              QStringLiteral("%1 at %2").arg(parseError.errorString()).arg(parseError.offset));
        if (!document.isArray())
            return unreadable(QStringLiteral("not-array"), QString());
        arrays = QList<QJsonArray>{document.array()};
    }

    data = QByteArray(); // the groups hold what is left of it
    if (stopAsked(stop))
        return result;
    Restored restored = restoreRecords(*arrays, images, m_texts, stop);
    arrays.reset();
    if (stopAsked(stop))
        return result;
    // The file still holds what did not decode; a copy is kept before a
    // save writes the list without it.
    m_copyBeforeSave = restored.undecodable > 0;
    m_unreadableImages.unite(restored.unreadableImageNames);
    m_longTextsOnDisk = std::move(restored.longTexts);
    result.items = std::move(restored.items);
    result.undecodableRecords = restored.undecodable;
    result.droppedRecords = restored.undecodable + restored.missing;
    if (result.droppedRecords > 0 || restored.unreadableImages > 0) {
        LogDetails details{{QStringLiteral("undecodable"), QString::number(restored.undecodable)},
                           {QStringLiteral("missing"), QString::number(restored.missing)},
                           {QStringLiteral("unreadableImages"), QString::number(restored.unreadableImages)},
                           {QStringLiteral("kept"), QString::number(result.items.size())},
                           {QStringLiteral("stage"), QStringLiteral("load")}};
        if (!restored.firstError.isEmpty())
            details.insert(QStringLiteral("firstError"), restored.firstError);
        DiagnosticLogger::shared().log(QStringLiteral("HISTORY_RECORDS_DROPPED"), details);
    }
    return result;
}

QString HistoryFile::setAsideName() const
{
    const QString base = historyPath() + QStringLiteral(".unreadable-")
                         + m_clock.now().toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    return target;
}

QString HistoryFile::moveAside()
{
    const QString source = historyPath();
    const QString target = setAsideName();
    m_setAsideScanned = false;
    if (QFile::rename(source, target))
        return target;
    // Renaming can fail where copying does not (a file we may not delete).
    QFile file(source);
    QString error;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray data = file.readAll();
        if (file.error() == QFileDevice::NoError && AtomicFileWriter::write(target, data, &error))
            return target;
    }
    return {};
}

bool HistoryFile::keepCopyOfFile(QString* copyPath, QString* error)
{
    QFile file(historyPath());
    if (!file.exists())
        return true; // nothing left that a save could lose
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    const QString target = setAsideName();
    if (!AtomicFileWriter::write(target, data, error))
        return false;
    m_setAsideScanned = false;
    *copyPath = target;
    DiagnosticLogger::shared().log(QStringLiteral("HISTORY_COPY_KEPT"), {{QStringLiteral("reason"), QStringLiteral("undecodable")}});
    return true;
}

void HistoryFile::recheckUnreadable()
{
    for (auto it = m_unreadableImages.begin(); it != m_unreadableImages.end();) {
        const ImageState state = probeImage(QDir(m_dir).filePath(imagesFolderName + QLatin1Char('/') + *it));
        if (state == ImageState::Unreadable)
            ++it;
        else
            it = m_unreadableImages.erase(it);
    }
}

void HistoryFile::adoptPictures(const QList<ClipboardItem>& items, bool toDisk)
{
    if (!toDisk) {
        for (const ClipboardItem& item : items)
            if (!item.image.isNull())
                item.image.loadIntoMemory();
        return;
    }
    const QString images = imagesDir();
    BatchedFileWriter batch;
    QList<std::pair<ImageHandle, QString>> placed;
    for (const ClipboardItem& item : items) {
        if (item.image.isNull())
            continue;
        const QString path = QDir(images).filePath(imageFileNameFor(item));
        if (QFileInfo::exists(path)) {
            item.image.adoptFile(path);
            continue;
        }
        // A PNG file is taken as it is; anything else is encoded first.
        const QString source = item.image.filePath();
        const bool copyFile = !source.isEmpty() && item.image.format() == "png";
        const QByteArray png = copyFile ? QByteArray() : item.image.pngData();
        // No bytes (its file went): nothing is written in its name, and the
        // next save leaves the item out.
        if (copyFile ? !QFileInfo::exists(source) : png.isEmpty())
            continue;
        QString error;
        const bool ok = copyFile ? batch.copy(source, path, &error) : batch.write(png, path, &error);
        if (ok) {
            placed.append({item.image, path});
        } else {
            DiagnosticLogger::shared().logError(QStringLiteral("history_image_write"), error);
            item.image.loadIntoMemory();
        }
    }
    if (placed.isEmpty())
        return;
    if (QString error; !batch.sync(&error))
        DiagnosticLogger::shared().logError(QStringLiteral("history_image_sync"), error);
    for (const auto& [image, path] : std::as_const(placed))
        image.adoptFile(path);
}

HistoryFile::SaveResult HistoryFile::save(const QList<ClipboardItem>& items)
{
    SaveResult result;
    const QString images = imagesDir();
    recheckUnreadable();
    QList<RecordToWrite> records;
    records.reserve(items.size());
    QSet<QString> validNames;
    QSet<QString> textNames;
    QSet<QUuid> longTextItems;
    QHash<QUuid, std::optional<QString>> longTextsWritten;

    for (const ClipboardItem& item : items) {
        std::optional<QString> textName;
        if (HistoryTexts::isLong(item)) {
            longTextItems.insert(item.id);
            const HistoryTexts::Place place = m_texts.place(item);
            if (place.state == HistoryTexts::State::Stored) {
                textName = place.fileName;
            } else if (place.state == HistoryTexts::State::Writing) {
                // Not on disk yet: the item stays as the history on disk
                // holds it, and one it never held waits for its text.
                const auto onDisk = m_longTextsOnDisk.constFind(item.id);
                ++result.textsWriting;
                if (onDisk == m_longTextsOnDisk.cend())
                    continue;
                textName = *onDisk;
            }
            // A text that could not be written goes in the record itself.
            longTextsWritten.insert(item.id, textName);
            if (textName)
                textNames.insert(*textName);
        }
        std::optional<QString> imageName;
        if (item.isImage && !item.image.isNull()) {
            const QString name = imageFileNameFor(item);
            const QString path = QDir(images).filePath(name);
            struct stat info;
            const bool there = ::lstat(QFile::encodeName(path).constData(), &info) == 0;
            // Image files are written once; one already there is kept as it
            // is. One out of reach for now is still there: its name stays.
            if (there || !isGoneError(errno)) {
                imageName = name;
                if (!there)
                    m_unreadableImages.insert(name);
            } else if (isFileGone(item.image.filePath())) {
                // Deleted while its item was shown, by hand or by a cleaner:
                // the record goes, as the next start would drop it.
                result.picturesGone.append(item.id);
                continue;
            } else {
                const QByteArray png = item.image.pngData();
                QString error;
                if (png.isEmpty()) {
                    error = QStringLiteral("no PNG data");
                } else if (AtomicFileWriter::write(path, png, &error)) {
                    imageName = name;
                    ++result.imagesWritten;
                    item.image.adoptFile(path);
                }
                if (!imageName) {
                    ++result.imageWriteFailures;
                    if (result.error.isEmpty())
                        result.error = error;
                    DiagnosticLogger::shared().logError(QStringLiteral("history_image_write"), error);
                }
            }
            // The list thumbnail goes beside it, so that a start-up need
            // not decode the picture to show it.
            if (imageName) {
                const QString thumbPath = QDir(images).filePath(thumbnailFileNameFor(name));
                const QImage thumbnail = item.thumbnail().isNull() ? item.image.cachedThumbnail() : item.thumbnail();
                if (!thumbnail.isNull() && !QFileInfo::exists(thumbPath))
                    AtomicFileWriter::write(thumbPath, ImageHandle::encodePng(thumbnail));
            }
        }
        if (imageName) {
            validNames.insert(*imageName);
            validNames.insert(thumbnailFileNameFor(*imageName));
        }
        records.append({&item, imageName, textName});
    }
    m_texts.keepOnly(longTextItems);

    logPicturesGone(result.picturesGone, records.size());

    QString error;
    if (m_historyWriteBlocked) {
        error = QStringLiteral("the damaged history file could not be set aside, so it is not overwritten");
    } else if (m_copyBeforeSave) {
        if (keepCopyOfFile(&result.keptCopyPath, &error))
            m_copyBeforeSave = false;
        else
            error = QStringLiteral("no copy of the damaged history could be kept (%1)").arg(error);
    }
    if (error.isEmpty())
        result.historyWritten = writeRecords(historyPath(), records, &error);
    if (!result.historyWritten) {
        result.error = error;
        DiagnosticLogger::shared().logError(QStringLiteral("history_write"), error);
    } else {
        m_longTextsOnDisk = std::move(longTextsWritten);
    }

    if (cleanupAllowed()) {
        result.orphansRemoved = removeOrphans(validNames);
        result.cleanupRan = true;
        // Text files go only once no history on disk names them.
        if (result.historyWritten)
            result.orphansRemoved += m_texts.removeUnnamed(
                textNames, [this](const QFileInfo& entry) { return isNamedBySetAsideCopy(entry); });
    }
    return result;
}

void HistoryFile::logPicturesGone(const QList<QUuid>& gone, qsizetype kept)
{
    int counted = 0;
    for (const QUuid& id : gone) {
        if (!m_picturesGone.contains(id)) {
            m_picturesGone.insert(id);
            ++counted;
        }
    }
    if (counted == 0)
        return;
    DiagnosticLogger::shared().log(QStringLiteral("HISTORY_RECORDS_DROPPED"),
                                   {{QStringLiteral("missing"), QString::number(counted)},
                                    {QStringLiteral("kept"), QString::number(kept)},
                                    {QStringLiteral("stage"), QStringLiteral("save")}});
}

void HistoryFile::scanSetAsideCopies()
{
    m_setAsideScanned = true;
    m_setAsideNames.clear();
    m_setAsideCutOff = QDateTime();
    const auto spareUpTo = [this](const QDateTime& time) {
        if (!m_setAsideCutOff.isValid() || m_setAsideCutOff < time)
            m_setAsideCutOff = time;
    };
    const QFileInfoList copies =
        QDir(m_dir).entryInfoList({setAsidePrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& copy : copies) {
        QFile file(copy.filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            // What it names is unknown: any picture as old as it may be one.
            spareUpTo(copy.lastModified());
            continue;
        }
        const QByteArray bytes = file.readAll();
        m_setAsideNames.unite(pictureNamesIn(bytes));
        m_setAsideNames.unite(HistoryTexts::namesIn(bytes));
        // A copy cut short may have lost names with its end: every picture
        // no newer than the copy is spared.
        QJsonParseError error;
        if (!QJsonDocument::fromJson(bytes, &error).isArray())
            spareUpTo(copy.lastModified());
    }
}

bool HistoryFile::isNamedBySetAsideCopy(const QFileInfo& entry)
{
    if (!m_setAsideScanned)
        scanSetAsideCopies();
    QString name = entry.fileName();
    if (name.endsWith(thumbnailSuffix))
        name = name.chopped(thumbnailSuffix.size()) + pngSuffix;
    if (m_setAsideNames.contains(name))
        return true;
    return m_setAsideCutOff.isValid() && entry.lastModified() <= m_setAsideCutOff;
}

int HistoryFile::removeOrphans(const QSet<QString>& validNames)
{
    return sweepFolder(imagesDir(), [&](const QFileInfo& entry) {
        return validNames.contains(entry.fileName()) || isNamedBySetAsideCopy(entry);
    });
}

QList<HistoryFile::ImageCheck> HistoryFile::checkImages(const QList<ClipboardItem>& items)
{
    QList<ImageCheck> checks;
    const QString images = imagesDir();
    for (const ClipboardItem& item : items) {
        if (!item.isImage)
            continue;
        const std::optional<QString> name = fileIn(item.image, images);
        if (!name)
            continue;
        const QString path = QDir(images).filePath(*name);
        ImageCheck check{item.id, probeImage(path), {}};
        if (check.state == ImageState::Whole) {
            QFile::setPermissions(path, AtomicFileWriter::privateFile);
            const QString thumbPath = QDir(images).filePath(thumbnailFileNameFor(*name));
            QImage thumbnail = item.image.cachedThumbnail();
            if (thumbnail.isNull() && thumbnail.load(thumbPath, "png")) {
                QFile::setPermissions(thumbPath, AtomicFileWriter::privateFile);
            } else if (thumbnail.isNull()) {
                // An older history kept no thumbnails: made once, here.
                thumbnail = ImageHandle::thumbnailOfFile(path);
                if (thumbnail.isNull())
                    check.state = ImageState::Damaged;
                else
                    AtomicFileWriter::write(thumbPath, ImageHandle::encodePng(thumbnail));
            }
            if (!thumbnail.isNull()) {
                item.image.adoptThumbnail(thumbnail);
                check.thumbnail = thumbnail;
            }
        }
        if (check.state == ImageState::Unreadable)
            m_unreadableImages.insert(*name);
        else
            m_unreadableImages.remove(*name);
        checks.append(check);
    }
    return checks;
}

void HistoryFile::setAsideImages(const QList<ClipboardItem>& items) const
{
    const QString cleared = clearedImagesDir();
    bool folderReady = false;
    for (const ClipboardItem& item : items) {
        if (!item.isImage || !fileIn(item.image, imagesDir()))
            continue;
        if (!folderReady)
            folderReady = PrivateFolder::ensure(cleared);
        movePicture(item.image, imagesDir(), cleared);
    }
}

void HistoryFile::restoreImages(const QList<ClipboardItem>& items) const
{
    for (const ClipboardItem& item : items)
        if (item.isImage)
            movePicture(item.image, clearedImagesDir(), imagesDir());
}

void HistoryFile::removeSetAsideImages(const QList<ClipboardItem>& items) const
{
    const QString cleared = clearedImagesDir();
    for (const ClipboardItem& item : items) {
        if (!item.isImage)
            continue;
        if (const std::optional<QString> name = fileIn(item.image, cleared)) {
            QFile::remove(QDir(cleared).filePath(*name));
            QFile::remove(QDir(cleared).filePath(thumbnailFileNameFor(*name)));
        }
    }
}

HistoryFile::WipeResult HistoryFile::wipe(const QList<ClipboardItem>& stillShown)
{
    WipeResult result;
    // No text write may land in the folder once it is gone.
    m_texts.reset();
    m_longTextsOnDisk.clear();
    const QString root = QDir::cleanPath(QDir(m_dir).absolutePath()) + QLatin1Char('/');
    for (const ClipboardItem& item : stillShown)
        if (item.isImage && item.image.filePath().startsWith(root))
            item.image.loadIntoMemory();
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
        result.error = left.size() == 1 ? QStringLiteral("1 file could not be deleted")
                                        : QStringLiteral("%1 files could not be deleted").arg(left.size());
    else if (!QDir(m_dir).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        result.error = QStringLiteral("folders could not be deleted");
    result.ok = result.error.isEmpty();
    return result;
}

} // namespace quorvane
