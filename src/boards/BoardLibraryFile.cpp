#include "boards/BoardLibraryFile.h"

#include "platform/AtomicFileWriter.h"
#include "store/DiagnosticLogger.h"
#include "store/JsonFields.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrentMap>

#include <algorithm>
#include <cstring>

namespace quorvane {

namespace {

using Span = BoardLibraryFile::Records::Span;

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Where each element of the one JSON array the file holds lies, found by
// its brackets and quotes alone: each is parsed on its own afterwards. None
// when the bytes are not laid out as one array (the whole document's parse
// then says what is wrong with it), or when `stop` was raised.
std::optional<QList<Span>> elementSpans(const QByteArray& data, const std::atomic_bool* stop)
{
    const char* p = data.constData();
    const qint64 n = data.size();
    qint64 i = 0;
    if (n >= 3 && uchar(p[0]) == 0xEF && uchar(p[1]) == 0xBB && uchar(p[2]) == 0xBF)
        i = 3;
    const auto skipSpace = [&] {
        while (i < n && isJsonSpace(p[i]))
            ++i;
    };
    // Past the closing quote of the string whose opening quote is at i - 1;
    // n when it does not close.
    const auto skipString = [&] {
        for (;;) {
            const auto* quote = static_cast<const char*>(std::memchr(p + i, '"', size_t(n - i)));
            if (!quote) {
                i = n;
                return;
            }
            const auto* escape = static_cast<const char*>(std::memchr(p + i, '\\', size_t(quote - (p + i))));
            if (!escape) {
                i = quote - p + 1;
                return;
            }
            i = escape - p + 2;
            if (i > n) {
                i = n;
                return;
            }
        }
    };
    skipSpace();
    if (i >= n || p[i] != '[')
        return std::nullopt;
    ++i;
    skipSpace();
    QList<Span> spans;
    if (i < n && p[i] == ']') {
        ++i;
        skipSpace();
        return i == n ? std::optional(spans) : std::nullopt;
    }
    constexpr qint64 stopCheck = 4 << 20;
    qint64 nextCheck = i + stopCheck;
    for (;;) {
        const qint64 start = i;
        int depth = 0;
        while (i < n) {
            if (i >= nextCheck) {
                if (stop && stop->load())
                    return std::nullopt;
                nextCheck = i + stopCheck;
            }
            const char c = p[i];
            if (c == '"') {
                ++i;
                skipString();
                continue;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (depth == 0)
                    break;
                --depth;
            } else if (c == ',' && depth == 0) {
                break;
            }
            ++i;
        }
        if (i >= n || p[i] == '}')
            return std::nullopt;
        qint64 end = i;
        while (end > start && isJsonSpace(p[end - 1]))
            --end;
        if (end == start)
            return std::nullopt;
        spans.append({start, end - start});
        const bool last = p[i] == ']';
        ++i;
        skipSpace();
        if (last)
            return i == n ? std::optional(spans) : std::nullopt;
    }
}

// The file's bytes, read in parts so that a stop is heard between them;
// none once `stop` is raised.
std::optional<QByteArray> readWhole(QFile& file, const std::atomic_bool* stop)
{
    if (file.isSequential() || file.size() <= 0)
        return file.readAll();
    constexpr qint64 part = 8 << 20;
    QByteArray data(file.size(), Qt::Uninitialized);
    qint64 done = 0;
    while (done < data.size()) {
        if (stop && stop->load())
            return std::nullopt;
        const qint64 n = file.read(data.data() + done, std::min<qint64>(part, data.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    data.truncate(done);
    // What was added meanwhile.
    data += file.readAll();
    return data;
}

// One element on its own; none when it is not valid JSON.
std::optional<QJsonValue> parseElement(const QByteArray& data, const Span& span)
{
    QJsonParseError error;
    if (data.at(span.offset) == '{') {
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromRawData(data.constData() + span.offset, span.length), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return std::nullopt;
        return document.object();
    }
    // Not a board, but the file is only readable when it is JSON.
    const QJsonDocument document = QJsonDocument::fromJson('[' + data.mid(span.offset, span.length) + ']', &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().at(0);
}

// One board record read: the board, or why not.
struct Decoded {
    bool json = false; // the record is JSON at all
    std::optional<Board> board;
    QString error;
    std::optional<QUuid> id; // of a record that names one but does not decode
};

Decoded decodeElement(const QJsonValue& element)
{
    Decoded out;
    out.json = true;
    out.board = Board::fromJson(element, &out.error);
    if (!out.board)
        out.id = JsonFields::toUuid(element.toObject().value(QStringLiteral("id")));
    return out;
}

Decoded decodeRecord(const QByteArray& data, const Span& span, const std::atomic_bool* stop)
{
    if (stop && stop->load())
        return {};
    const std::optional<QJsonValue> element = parseElement(data, span);
    return element ? decodeElement(*element) : Decoded{};
}

// A board's record as it stands in the file, without the indentation of
// its first line.
QByteArray encodeRecord(const Board& board)
{
    // "[\n    " + record + "\n]\n"
    const QByteArray document = QJsonDocument(QJsonArray{board.toJson()}).toJson(QJsonDocument::Indented);
    return document.mid(6, document.size() - 9);
}

// The new file's bytes, kept until a good chunk is there, counted as they go.
class RecordSink {
public:
    explicit RecordSink(QIODevice& out) : m_out(out) { m_buffer.reserve(chunk); }

    qint64 offset() const { return m_offset + m_buffer.size(); }
    bool append(const QByteArray& bytes)
    {
        m_buffer += bytes;
        return m_buffer.size() < chunk || flush();
    }
    // The record at `span` of `source`, in chunks; false when it could not
    // be read whole (part of it may have gone out).
    bool copy(QFile& source, const Span& span)
    {
        if (!source.seek(span.offset))
            return false;
        for (qint64 left = span.length; left > 0;) {
            const QByteArray part = source.read(std::min<qint64>(left, chunk));
            if (part.isEmpty())
                return false;
            left -= part.size();
            if (!append(part))
                return false;
        }
        return true;
    }
    bool flush()
    {
        if (!m_error.isEmpty())
            return false;
        if (!AtomicFileWriter::writeAll(m_out, m_buffer, &m_error)) {
            if (m_error.isEmpty())
                m_error = m_out.errorString();
            return false;
        }
        m_offset += m_buffer.size();
        m_buffer.clear();
        return true;
    }
    QString error() const { return m_error; }

private:
    static constexpr qsizetype chunk = 1 << 20;
    QIODevice& m_out;
    QByteArray m_buffer;
    qint64 m_offset = 0;
    QString m_error;
};

} // namespace

bool BoardLibraryFile::Records::describe(const QString& path) const
{
    const QFileInfo info(path);
    return fileSize >= 0 && info.isFile() && info.size() == fileSize && info.lastModified() == modified;
}

BoardLibraryFile::BoardLibraryFile(QString path, const Clock& clock) : m_path(std::move(path)), m_clock(clock) {}

BoardLibraryFile::LoadResult BoardLibraryFile::load(const std::atomic_bool* stop)
{
    LoadResult result;
    // A save killed before its rename left a whole copy of the library.
    for (const QString& name : AtomicFileWriter::removeLeftovers(m_path))
        DiagnosticLogger::shared().log(QStringLiteral("SAVE_LEFTOVER_REMOVED"), {{QStringLiteral("file"), name}});
    QFile file(m_path);
    if (!file.exists())
        return result;

    auto unreadable = [&](const QString& error) {
        result.unreadable = true;
        result.asidePath = setAside(false);
        DiagnosticLogger::shared().log(
            QStringLiteral("BOARD_LOAD_FAILED"),
            {{QStringLiteral("error"), error},
             {QStringLiteral("movedAside"), result.asidePath.isEmpty() ? QStringLiteral("no") : QStringLiteral("yes")}});
        return result;
    };

    if (!file.open(QIODevice::ReadOnly))
        return unreadable(file.errorString());
    const QFileInfo stamp(m_path);
    const std::optional<QByteArray> read = readWhole(file, stop);
    file.close();
    if (!read) {
        result.stopped = true;
        return result;
    }
    const QByteArray& data = *read;

    // Each board's record decoded on its own, side by side, so that its
    // place in the file is known; anything else reads the file as one
    // document.
    std::optional<QList<Span>> spans = elementSpans(data, stop);
    if (stop && stop->load()) {
        result.stopped = true;
        return result;
    }
    QList<Decoded> decoded;
    if (spans) {
        // Threads of their own, ended with the reading: what they freed goes
        // back with them, and the program's shared pool stays free for what
        // starts beside it.
        QThreadPool threads;
        threads.setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2));
        decoded = QtConcurrent::blockingMapped<QList<Decoded>>(
            &threads, *spans, [&data, stop](const Span& span) { return decodeRecord(data, span, stop); });
        if (stop && stop->load()) {
            result.stopped = true;
            return result;
        }
        if (std::any_of(decoded.cbegin(), decoded.cend(), [](const Decoded& each) { return !each.json; }))
            spans.reset();
    }
    if (!spans) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            return unreadable(QStringLiteral("%1 at %2").arg(parseError.errorString()).arg(parseError.offset));
        if (!document.isArray())
            return unreadable(QStringLiteral("the file does not hold a list of boards"));
        decoded.clear();
        for (const QJsonValue& element : document.array())
            decoded.append(decodeElement(element));
    }

    Records records;
    QString firstError;
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        Decoded& each = decoded[i];
        if (each.board) {
            if (spans)
                records.spans.append(spans->at(i));
            result.boards.append(std::move(*each.board));
            continue;
        }
        ++result.droppedBoards;
        if (firstError.isEmpty())
            firstError = each.error;
        if (each.id)
            result.droppedIds.insert(*each.id);
    }
    decoded.clear();
    if (spans && stamp.isFile()) {
        records.boards = result.boards;
        records.fileSize = stamp.size();
        records.modified = stamp.lastModified();
        result.records = std::move(records);
    }
    if (result.droppedBoards > 0) {
        result.asidePath = setAside(true);
        DiagnosticLogger::shared().log(
            QStringLiteral("BOARD_LOAD_PARTIAL"),
            {{QStringLiteral("loaded"), QString::number(result.boards.size())},
             {QStringLiteral("dropped"), QString::number(result.droppedBoards)},
             {QStringLiteral("error"), firstError},
             {QStringLiteral("keptAside"), result.asidePath.isEmpty() ? QStringLiteral("no") : QStringLiteral("yes")}});
    }
    return result;
}

QString BoardLibraryFile::setAside(bool keepOriginal)
{
    const QString base = m_path + QStringLiteral(".unreadable-")
                         + m_clock.now().toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    if (!keepOriginal && QFile::rename(m_path, target))
        return target;
    // Renaming can fail where copying does not (a file we may not delete).
    if (QFile::copy(m_path, target))
        return target;
    return {};
}

QByteArray BoardLibraryFile::encode(const QList<Board>& boards)
{
    QJsonArray array;
    for (const Board& board : boards)
        array.append(board.toJson());
    // QJsonObject keeps its keys sorted, which is the order the file wants.
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

bool BoardLibraryFile::write(const QString& path, const QByteArray& data, QString* error)
{
    return AtomicFileWriter::write(path, data, error);
}

bool BoardLibraryFile::write(const QString& path, const QList<Board>& boards, Records& records, WriteCount* count,
                             QString* error)
{
    // The records that can be copied: those of the file as last read or
    // written here, while it is still that file.
    QFile source(path);
    QHash<QUuid, qsizetype> before;
    if (records.describe(path) && source.open(QIODevice::ReadOnly))
        for (qsizetype i = 0; i < records.boards.size(); ++i)
            before.insert(records.boards.at(i).id, i);
    Records written;
    written.boards = boards;
    WriteCount done;
    bool copyFailed = false;
    const bool ok = AtomicFileWriter::writeStreamed(
        path,
        [&](QIODevice& out, QString* reason) {
            RecordSink sink(out);
            written.spans.clear();
            written.spans.reserve(boards.size());
            done = {};
            bool good = sink.append("[\n");
            for (qsizetype i = 0; good && i < boards.size(); ++i) {
                const Board& board = boards.at(i);
                good = sink.append(i == 0 ? QByteArrayLiteral("    ") : QByteArrayLiteral(",\n    "));
                const qint64 start = sink.offset();
                const qsizetype at = before.value(board.id, -1);
                if (good && at >= 0 && records.boards.at(at) == board) {
                    good = sink.copy(source, records.spans.at(at));
                    copyFailed = !good && sink.error().isEmpty();
                    ++done.copied;
                } else if (good) {
                    good = sink.append(encodeRecord(board));
                    ++done.encoded;
                }
                written.spans.append({start, sink.offset() - start});
            }
            good = good && sink.append(boards.isEmpty() ? QByteArrayLiteral("]\n") : QByteArrayLiteral("\n]\n"))
                   && sink.flush();
            if (!good && reason)
                *reason = copyFailed ? QStringLiteral("%1 could not be read").arg(QFileInfo(path).fileName())
                                     : sink.error();
            return good;
        },
        error);
    if (!ok && copyFailed) {
        // The old file changed while it was read: every board is encoded.
        Records fresh;
        if (!write(path, boards, fresh, count, error))
            return false;
        records = std::move(fresh);
        return true;
    }
    if (!ok)
        return false;
    const QFileInfo stamp(path);
    written.fileSize = stamp.size();
    written.modified = stamp.lastModified();
    records = std::move(written);
    if (count)
        *count = done;
    return true;
}

} // namespace quorvane
