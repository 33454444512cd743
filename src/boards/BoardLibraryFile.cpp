#include "boards/BoardLibraryFile.h"

#include "platform/AtomicFileWriter.h"
#include "store/DiagnosticLogger.h"
#include "store/JsonFields.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace quorvane {

BoardLibraryFile::BoardLibraryFile(QString path, const Clock& clock) : m_path(std::move(path)), m_clock(clock) {}

BoardLibraryFile::LoadResult BoardLibraryFile::load()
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
    const QByteArray data = file.readAll();
    file.close();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return unreadable(QStringLiteral("%1 at %2").arg(parseError.errorString()).arg(parseError.offset));
    if (!document.isArray())
        return unreadable(QStringLiteral("the file does not hold a list of boards"));

    QString firstError;
    for (const QJsonValue& element : document.array()) {
        QString error;
        if (std::optional<Board> board = Board::fromJson(element, &error)) {
            result.boards.append(std::move(*board));
            continue;
        }
        ++result.droppedBoards;
        if (firstError.isEmpty())
            firstError = error;
        if (const auto id = JsonFields::toUuid(element.toObject().value(QStringLiteral("id"))))
            result.droppedIds.insert(*id);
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

} // namespace quorvane
