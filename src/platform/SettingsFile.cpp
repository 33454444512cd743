#include "platform/SettingsFile.h"

#include "platform/AtomicFileWriter.h"
#include "platform/JsonWholeNumber.h"
#include "platform/PrivateFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

#include <cmath>
#include <limits>

namespace quorvane {

namespace {

// A tagged value is an object with one member whose name is the type, so
// that an integer stays an integer, bytes stay bytes and an empty string
// list stays a string list:
//   {"bool":true} {"int":50} {"double":0} {"string":"dark"} {"data":"<base64>"}
//   {"strings":["de","fr"]} {"list":[tagged...]} {"map":{key: tagged}}
// A long value stands in settings.json as the name of its file:
//   {"dataFile":"<name>"}  the file holds the bytes as they are
//   {"valueFile":"<name>"} the file holds the tagged value
constexpr int kFormatVersion = 1;

const QString kBool = QStringLiteral("bool");
const QString kInt = QStringLiteral("int");
const QString kDouble = QStringLiteral("double");
const QString kString = QStringLiteral("string");
const QString kData = QStringLiteral("data");
const QString kStrings = QStringLiteral("strings");
const QString kList = QStringLiteral("list");
const QString kMap = QStringLiteral("map");
const QString kDataFile = QStringLiteral("dataFile");
const QString kValueFile = QStringLiteral("valueFile");

// Files kept aside for the user carry this in their name, and stay.
const QString kAside = QStringLiteral(".unreadable-");

QJsonObject tagged(const QString& tag, const QJsonValue& value) { return QJsonObject{{tag, value}}; }

std::optional<QJsonValue> encode(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return tagged(kBool, value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
        return tagged(kInt, value.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong v = value.toULongLong();
        if (v > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return tagged(kInt, qint64(v));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // JSON has no NaN or infinity; they are kept as words.
        if (std::isnan(d))
            return tagged(kDouble, QStringLiteral("nan"));
        if (std::isinf(d))
            return tagged(kDouble, d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf"));
        return tagged(kDouble, d);
    }
    case QMetaType::QString:
        return tagged(kString, value.toString());
    case QMetaType::QByteArray:
        return tagged(kData, QString::fromLatin1(value.toByteArray().toBase64()));
    case QMetaType::QStringList:
        return tagged(kStrings, QJsonArray::fromStringList(value.toStringList()));
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant& element : value.toList()) {
            const auto encoded = encode(element);
            if (!encoded)
                return std::nullopt;
            array.append(*encoded);
        }
        return tagged(kList, array);
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const auto encoded = encode(it.value());
            if (!encoded)
                return std::nullopt;
            object.insert(it.key(), *encoded);
        }
        return tagged(kMap, object);
    }
    default:
        return std::nullopt;
    }
}

std::optional<QVariant> decode(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    if (object.size() != 1)
        return std::nullopt;
    const QString tag = object.constBegin().key();
    const QJsonValue v = object.constBegin().value();

    if (tag == kBool && v.isBool())
        return QVariant(v.toBool());
    if (tag == kInt && v.isDouble()) {
        if (const std::optional<qint64> number = wholeNumber(v))
            return QVariant(*number);
        return std::nullopt;
    }
    if (tag == kDouble) {
        if (v.isDouble())
            return QVariant(v.toDouble());
        const QString word = v.toString();
        if (word == QLatin1String("nan"))
            return QVariant(std::numeric_limits<double>::quiet_NaN());
        if (word == QLatin1String("inf"))
            return QVariant(std::numeric_limits<double>::infinity());
        if (word == QLatin1String("-inf"))
            return QVariant(-std::numeric_limits<double>::infinity());
        return std::nullopt;
    }
    if (tag == kString && v.isString())
        return QVariant(v.toString());
    if (tag == kData && v.isString()) {
        const auto result = QByteArray::fromBase64Encoding(v.toString().toLatin1(),
                                                           QByteArray::AbortOnBase64DecodingErrors);
        if (!result)
            return std::nullopt;
        return QVariant(*result);
    }
    if (tag == kStrings && v.isArray()) {
        QStringList list;
        for (const QJsonValue& element : v.toArray()) {
            if (!element.isString())
                return std::nullopt;
            list << element.toString();
        }
        return QVariant(list);
    }
    if (tag == kList && v.isArray()) {
        QVariantList list;
        for (const QJsonValue& element : v.toArray()) {
            const auto decoded = decode(element);
            if (!decoded)
                return std::nullopt;
            list << *decoded;
        }
        return QVariant(list);
    }
    if (tag == kMap && v.isObject()) {
        QVariantMap map;
        const QJsonObject members = v.toObject();
        for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
            const auto decoded = decode(it.value());
            if (!decoded)
                return std::nullopt;
            map.insert(it.key(), *decoded);
        }
        return QVariant(map);
    }
    return std::nullopt;
}

// The value file a tagged reference names: a plain name inside the values
// folder, never a path that would lead out of it.
std::optional<std::pair<QString, QString>> fileReference(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    if (object.size() != 1)
        return std::nullopt;
    const QString tag = object.constBegin().key();
    const QString name = object.constBegin().value().toString();
    if ((tag != kDataFile && tag != kValueFile) || name.isEmpty() || name.startsWith(QLatin1Char('.'))
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\0')))
        return std::nullopt;
    return std::make_pair(tag, name);
}

// Moves an unreadable file or folder out of the way under a name that says
// when, never over an earlier one. Returns the new path, or none when it
// failed.
std::optional<QString> moveAside(const QString& path)
{
    const QString base = path + kAside + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target) && n < 100; ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    if (QFileInfo::exists(target) || !QFile::rename(path, target))
        return std::nullopt;
    return target;
}

// A key as part of a file name: letters, digits, '-' and '_' as they are,
// anything else as %XX of its UTF-8.
QString fileNameOfKey(const QString& key)
{
    QString name;
    for (const char c : key.toUtf8().left(96)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
            || c == '_';
        name += plain ? QString(QLatin1Char(c))
                      : QStringLiteral("%%1").arg(uchar(c), 2, 16, QLatin1Char('0')).toUpper();
    }
    return name.isEmpty() ? QStringLiteral("value") : name;
}

} // namespace

QByteArray SettingsData::bytes(const QString& key, const SettingsWorkWatch& watch)
{
    std::call_once(m_once, [&] {
        if (watch)
            watch(SettingsWork::valueMade, key);
        m_bytes = m_make();
        // What the maker held (a whole list) goes with it.
        m_make = nullptr;
    });
    return m_bytes;
}

SettingsFile::SettingsFile(QString path) : m_path(std::move(path)) {}

QString SettingsFile::valuesDir() const
{
    const QFileInfo info(m_path);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".values"));
}

void SettingsFile::setWorkWatch(SettingsWorkWatch watch)
{
    std::lock_guard lock(m_watchMutex);
    m_watch = std::move(watch);
}

SettingsWorkWatch SettingsFile::workWatch() const
{
    std::lock_guard lock(m_watchMutex);
    return m_watch;
}

std::optional<QVariant> SettingsFile::storedForm(const QVariant& value)
{
    // A text, a list of texts and data read back as themselves, so a long
    // one (a whole snippet library is one data value) is not written out
    // and read back at every change.
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QStringList:
    case QMetaType::QByteArray:
        return value;
    default:
        break;
    }
    const std::optional<QJsonValue> encoded = encode(value);
    if (!encoded)
        return std::nullopt;
    return decode(*encoded);
}

SettingsFile::Loaded SettingsFile::load()
{
    Loaded loaded;
    // A save killed before its rename left a whole copy of the settings.
    loaded.removedLeftovers = AtomicFileWriter::removeLeftovers(m_path);
    QFile file(m_path);
    if (!file.exists()) {
        sweepValueFiles(loaded.removedLeftovers);
        return loaded;
    }

    // Settings written by an earlier version may be readable by others.
    QFile::setPermissions(m_path, AtomicFileWriter::privateFile);
    bool readable = file.open(QIODevice::ReadOnly);
    QJsonObject values;
    if (readable) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        readable = file.error() == QFileDevice::NoError && error.error == QJsonParseError::NoError
            && doc.isObject() && doc.object().value(QStringLiteral("version")).toInteger(-1) == kFormatVersion
            && doc.object().value(QStringLiteral("values")).isObject();
        if (readable)
            values = doc.object().value(QStringLiteral("values")).toObject();
    }
    file.close();

    if (!readable) {
        // Keep the user's file for inspection and start from the defaults.
        const auto movedTo = moveAside(m_path);
        if (movedTo) {
            loaded.problem = movedTo;
            qWarning("Settings file %s could not be read; moved to %s", qPrintable(m_path), qPrintable(*movedTo));
            // The value files it names go with it, under the same time.
            if (QFileInfo(valuesDir()).isDir())
                QFile::rename(valuesDir(), valuesDir() + movedTo->mid(m_path.size()));
        } else {
            // It could not be moved: writing would destroy it, so this
            // session keeps its settings in memory only.
            loaded.problem = m_path;
            loaded.mustNotWrite = true;
            qWarning("Settings file %s could not be read nor moved aside; changes stay in memory",
                     qPrintable(m_path));
        }
        return loaded;
    }

    if (QFileInfo(valuesDir()).isDir())
        PrivateFolder::narrow(valuesDir());
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        // A value of an unknown kind is skipped; the rest of the file stands.
        std::optional<QVariant> decoded;
        if (const auto reference = fileReference(it.value()); reference && reference->first == kDataFile) {
            // Its bytes are its value as they stand: nothing to check
            // before someone wants them. A file written under this name is
            // never written again, and goes only once a later write names
            // another in its place.
            const QString path = QDir(valuesDir()).filePath(reference->second);
            if (!QFileInfo(path).isFile()) {
                qWarning("Settings file: the value of \"%s\" is missing (%s)", qPrintable(it.key()),
                         qPrintable(reference->second));
                continue;
            }
            loaded.data.insert(it.key(), std::make_shared<SettingsData>([path] {
                QFile value(path);
                return value.open(QIODevice::ReadOnly) ? value.readAll() : QByteArray();
            }));
            m_stored.insert(it.key(), Stored{{}, reference->second, reference->first});
            continue;
        } else if (reference) {
            decoded = readValueFile(it.key(), it.value());
            if (decoded)
                m_stored.insert(it.key(), Stored{{}, reference->second, reference->first});
        } else {
            decoded = decode(it.value());
        }
        if (decoded)
            loaded.values.insert(it.key(), *decoded);
        else
            qWarning("Settings file: ignoring unreadable value for \"%s\"", qPrintable(it.key()));
    }
    sweepValueFiles(loaded.removedLeftovers);
    return loaded;
}

std::optional<QVariant> SettingsFile::readValueFile(const QString& key, const QJsonValue& reference)
{
    const auto [tag, name] = *fileReference(reference);
    const QString path = QDir(valuesDir()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Settings file: the value of \"%s\" is missing (%s)", qPrintable(key), qPrintable(name));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    std::optional<QVariant> value;
    if (file.error() == QFileDevice::NoError) {
        if (tag == kDataFile) {
            value = QVariant(bytes);
        } else {
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
            if (error.error == QJsonParseError::NoError && doc.isObject())
                value = decode(doc.object());
        }
    }
    file.close();
    // Kept for the user to look at: the next write leaves it alone.
    if (!value)
        moveAside(path);
    return value;
}

void SettingsFile::sweepValueFiles(QStringList& removed)
{
    QSet<QString> named;
    for (const Stored& stored : std::as_const(m_stored))
        named.insert(stored.fileName);
    const QFileInfoList entries =
        QDir(valuesDir()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || named.contains(entry.fileName()) || entry.fileName().contains(kAside))
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            removed.append(entry.fileName());
    }
}

QString SettingsFile::freshFileName(const QString& key, const QString& suffix, const QSet<QString>& inUse) const
{
    const QString base = fileNameOfKey(key);
    const QDir dir(valuesDir());
    for (int n = 1;; ++n) {
        const QString name = base + QLatin1Char('.') + QString::number(n) + suffix;
        if (!inUse.contains(name) && !dir.exists(name))
            return name;
    }
}

bool SettingsFile::writeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    if (const SettingsWorkWatch watch = workWatch())
        watch(SettingsWork::writingFile, QFileInfo(path).fileName());
    return AtomicFileWriter::write(path, bytes, error);
}

std::optional<SettingsFile::Stored> SettingsFile::store(const QString& key, const QByteArray* data,
                                                        const QVariant& value, QSet<QString>& inUse,
                                                        QStringList& written, QString* error)
{
    QByteArray fileBytes;
    QString suffix;
    QString fileTag;
    if (data) {
        if (data->size() < ownFileFrom)
            return Stored{tagged(kData, QString::fromLatin1(data->toBase64())), {}, {}};
        fileBytes = *data;
        suffix = QStringLiteral(".data");
        fileTag = kDataFile;
    } else {
        const std::optional<QJsonValue> encoded = encode(value);
        // Refused when it was set: never met here.
        if (!encoded)
            return Stored{QJsonValue(QJsonValue::Undefined), {}, {}};
        fileBytes = QJsonDocument(encoded->toObject()).toJson(QJsonDocument::Compact);
        if (fileBytes.size() < ownFileFrom)
            return Stored{*encoded, {}, {}};
        suffix = QStringLiteral(".json");
        fileTag = kValueFile;
    }
    if (!PrivateFolder::ensure(valuesDir())) {
        *error = QStringLiteral("cannot create the folder %1").arg(valuesDir());
        return std::nullopt;
    }
    const QString name = freshFileName(key, suffix, inUse);
    if (!writeFile(QDir(valuesDir()).filePath(name), fileBytes, error))
        return std::nullopt;
    inUse.insert(name);
    written.append(name);
    return Stored{{}, name, fileTag};
}

bool SettingsFile::write(const Change& change, QString* error)
{
    QHash<QString, Stored> next;
    QStringList written; // new value files, removed again if the write fails
    QSet<QString> inUse;
    for (const Stored& stored : std::as_const(m_stored))
        inUse.insert(stored.fileName);
    const auto undo = [&] {
        for (const QString& name : std::as_const(written))
            QFile::remove(QDir(valuesDir()).filePath(name));
    };
    const SettingsWorkWatch watch = workWatch();
    QStringList keys = change.values.keys();
    for (auto it = change.data.cbegin(); it != change.data.cend(); ++it)
        keys.append(it.key());
    for (const QString& key : std::as_const(keys)) {
        const auto stored = m_stored.constFind(key);
        if (stored != m_stored.cend() && !change.changed.contains(key)) {
            next.insert(key, *stored);
            continue;
        }
        const auto made = change.data.constFind(key);
        const QVariant value = made == change.data.cend() ? change.values.value(key) : QVariant();
        QByteArray bytes;
        if (made != change.data.cend())
            bytes = (*made)->bytes(key, watch);
        else if (value.typeId() == QMetaType::QByteArray)
            bytes = value.toByteArray();
        const bool isData = made != change.data.cend() || value.typeId() == QMetaType::QByteArray;
        const std::optional<Stored> now = store(key, isData ? &bytes : nullptr, value, inUse, written, error);
        if (!now) {
            undo();
            return false;
        }
        next.insert(key, *now);
    }

    QJsonObject values;
    for (auto it = next.cbegin(); it != next.cend(); ++it) {
        if (!it->fileName.isEmpty())
            values.insert(it.key(), tagged(it->fileTag, it->fileName));
        else if (!it->inlineValue.isUndefined())
            values.insert(it.key(), it->inlineValue);
    }
    const QJsonObject root{{QStringLiteral("version"), kFormatVersion}, {QStringLiteral("values"), values}};
    const QString dir = QFileInfo(m_path).absolutePath();
    if (!PrivateFolder::ensure(dir)) {
        *error = QStringLiteral("cannot create the folder %1").arg(dir);
        undo();
        return false;
    }
    if (!writeFile(m_path, QJsonDocument(root).toJson(QJsonDocument::Indented), error)) {
        undo();
        return false;
    }

    // The files settings.json no longer names.
    QSet<QString> named;
    for (const Stored& stored : std::as_const(next))
        named.insert(stored.fileName);
    for (const Stored& stored : std::as_const(m_stored))
        if (!stored.fileName.isEmpty() && !named.contains(stored.fileName))
            QFile::remove(QDir(valuesDir()).filePath(stored.fileName));
    m_stored = next;
    return true;
}

} // namespace quorvane
