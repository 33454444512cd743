/*
 * Builds and checks the unsealed start of a backup file and words the errors of backup work.
 * fileHeader writes magic, length and envelope; readEnvelope takes just those bytes from disk and
 * hands them to parseEnvelope, which also works out where the payload begins. The round count is
 * kept as stored while parsing and has to go through roundCount before a key is derived from it.
 * Failures come back as an ArchiveError in the variant. A separate sweep clears leftovers of
 * earlier runs from the temporary folder.
 */
#include "settings/backup/HistoryArchive.h"

#include "platform/JsonWholeNumber.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLocale>
#include <QVariant>
#include <QtEndian>

#include <cmath>
#include <limits>

namespace quorvane::HistoryArchive {

namespace {

// Gives nothing unless `encrypted` is a real boolean. Salt and iterations may be missing or null
// and then stay unset, but a wrong type fails the whole envelope rather than passing for absent.
std::optional<Envelope> decodeEnvelope(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue encrypted = object.value(QStringLiteral("encrypted"));
    if (!encrypted.isBool())
        return std::nullopt;
    Envelope envelope;
    envelope.encrypted = encrypted.toBool();
    const QJsonValue salt = object.value(QStringLiteral("salt"));
    if (salt.isString())
        envelope.salt = salt.toString();
    else if (!salt.isUndefined() && !salt.isNull())
        return std::nullopt;
    const QJsonValue iterations = object.value(QStringLiteral("iterations"));
    if (!iterations.isUndefined() && !iterations.isNull()) {
        const std::optional<qint64> rounds = wholeNumber(iterations);
        if (!rounds)
            return std::nullopt;
        envelope.iterations = *rounds;
    }
    return envelope;
}

} // namespace

QByteArray Envelope::encode() const
{
    // Written by hand so that the keys keep their order.
    QByteArray json = QByteArrayLiteral("{\"encrypted\":") + (encrypted ? "true" : "false");
    // A JSON document needs an array or object at its root, so the string is wrapped in an array
    // for its quoting and escaping, and the two brackets are cut off again: ["abc"] becomes "abc".
    if (salt)
        json += ",\"salt\":" + QJsonDocument(QJsonArray{*salt}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    if (iterations)
        json += ",\"iterations\":" + QByteArray::number(*iterations);
    json += '}';
    return json;
}

QString ArchiveError::errorDescription() const
{
    switch (kind) {
    case Kind::tempDirectoryFailed:
        return QStringLiteral("Could not create a temporary working directory: ") + detail;
    case Kind::encodingFailed:
        return QStringLiteral("Could not encode the history archive: ") + detail;
    case Kind::zipFailed:
        return QStringLiteral("Could not compress the archive.\n\n") + detail;
    case Kind::writeFailed:
        return QStringLiteral("Could not save the file: ") + detail;
    case Kind::formatTooNew:
        return QStringLiteral("This backup was exported from a newer Quorvane (format %1, this version supports "
                              "%2).\n\nUpdate Quorvane to open it.")
            .arg(found)
            .arg(supported);
    case Kind::corruptArchive:
        return QStringLiteral("The backup file is damaged: ") + detail;
    case Kind::notAHistoryArchive:
        return QStringLiteral("This file isn't a Quorvane history backup.");
    case Kind::passwordRequired:
        return QStringLiteral("This backup is password-protected.");
    case Kind::wrongPassword:
        return QStringLiteral("Wrong password \u2014 the backup could not be unlocked.");
    case Kind::readFailed:
        return QStringLiteral("Could not open the file: ") + detail;
    case Kind::stopped:
        return QStringLiteral("Stopped.");
    case Kind::notEnoughSpace:
        // The two-argument arg fills both markers in one pass. Free space below 0 is shown as 0.
        return QStringLiteral("There isn't enough free disk space to import this backup: its files need %1, and %2 "
                              "is free.")
            .arg(QLocale::system().formattedDataSize(found),
                 QLocale::system().formattedDataSize(std::max<qint64>(supported, 0)));
    }
    return {};
}

std::variant<ParsedEnvelope, ArchiveError> parseEnvelope(const QByteArray& head, qint64 fileSize)
{
    // The magic is given with its length so that the literal's terminating NUL isn't compared.
    if (fileSize <= prefixBytes || head.size() < prefixBytes || !head.startsWith(QByteArray(magic, magicBytes)))
        return ArchiveError{ArchiveError::Kind::notAHistoryArchive, {}};
    const quint32 length = qFromBigEndian<quint32>(head.constData() + magicBytes);
    const qint64 end = prefixBytes + qint64(length); // cannot overflow in 64 bits
    // A file that ends right at the envelope passes, with an empty payload. For a 19-byte
    // envelope, end is 12 + 19 = 31: a file of 30 bytes is truncated, one of 31 is not.
    if (fileSize < end)
        return ArchiveError::corrupt(QStringLiteral("truncated header"));
    // Tested before mid() below, which would quietly return fewer bytes from a short head.
    // readEnvelope leaves the envelope unread when its length is above the cap, and that case ends
    // here.
    if (qint64(length) > maxEnvelopeBytes || head.size() < end)
        return ArchiveError::corrupt(QStringLiteral("unreadable header"));
    const std::optional<Envelope> envelope = decodeEnvelope(head.mid(prefixBytes, length));
    if (!envelope)
        return ArchiveError::corrupt(QStringLiteral("unreadable header"));
    return ParsedEnvelope{*envelope, end};
}

std::variant<std::pair<Envelope, QByteArray>, ArchiveError> parseEnvelope(const QByteArray& data)
{
    auto parsed = parseEnvelope(data, data.size());
    if (auto* error = std::get_if<ArchiveError>(&parsed))
        return *error;
    const ParsedEnvelope& envelope = std::get<ParsedEnvelope>(parsed);
    // mid copies, so the payload is in memory twice while `data` lives.
    return std::pair{envelope.envelope, data.mid(envelope.payloadOffset)};
}

std::variant<ParsedEnvelope, ArchiveError> readEnvelope(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ArchiveError{ArchiveError::Kind::readFailed, file.errorString()};
    const qint64 size = file.size();
    QByteArray head = file.read(prefixBytes);
    if (head.size() == prefixBytes && head.startsWith(QByteArray(magic, magicBytes))) {
        const quint32 length = qFromBigEndian<quint32>(head.constData() + magicBytes);
        // The length comes from the file, so it is held to the cap before it decides how much is
        // read.
        if (qint64(length) <= maxEnvelopeBytes)
            head += file.read(length);
    }
    // Asked before parsing, so that a disk error is reported as such and not as a damaged header.
    if (file.error() != QFileDevice::NoError)
        return ArchiveError{ArchiveError::Kind::readFailed, file.errorString()};
    return parseEnvelope(head, size);
}

std::variant<quint32, ArchiveError> roundCount(const Envelope& envelope)
{
    const qint64 rounds = envelope.iterations.value_or(defaultIterations);
    if (rounds < 0)
        return ArchiveError::corrupt(QStringLiteral("key round count out of range"));
    if (rounds > maxIterations)
        return ArchiveError::corrupt(QStringLiteral("its key asks for %1 rounds, far more than Quorvane uses (%2). "
                                                    "It may also come from a much newer Quorvane.")
                                         .arg(rounds)
                                         .arg(defaultIterations));
    // The range checks above make the cast lossless: the most that gets here is 6,000,000.
    return quint32(rounds);
}

QByteArray fileHeader(const Envelope& envelope)
{
    const QByteArray json = envelope.encode();
    QByteArray header(magic, magicBytes);
    char length[headerFieldBytes];
    // Big-endian on every platform, as parseEnvelope reads it: 19 bytes of JSON are stored as 00
    // 00 00 13 in hex.
    qToBigEndian<quint32>(quint32(json.size()), length);
    header.append(length, headerFieldBytes);
    header += json;
    return header;
}

void sweepStaleTempArtifacts(const QString& tempDir)
{
    QDir dir(tempDir);
    // The System filter is what lists broken links on Unix; without it they would stay behind. In
    // the loop, isDir() is also true for a link to a folder, hence the second test there.
    const QFileInfoList entries = dir.entryInfoList(
        {QLatin1String(exportPrefix) + QLatin1Char('*'), QLatin1String(importPrefix) + QLatin1Char('*')},
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // A link is removed as a link: what it points at is not ours.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace quorvane::HistoryArchive
