#include "platform/UserDefaults.h"

#include "platform/AppPaths.h"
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
#include <memory>

namespace quorvane {

namespace {

// The file is {"version":1,"values":{key: tagged}}. A tagged value is an
// object with one member whose name is the type, so that an integer stays an
// integer, bytes stay bytes and an empty string list stays a string list:
//   {"bool":true} {"int":50} {"double":0} {"string":"dark"} {"data":"<base64>"}
//   {"strings":["de","fr"]} {"list":[tagged...]} {"map":{key: tagged}}
constexpr int kFormatVersion = 1;

const QString kBool = QStringLiteral("bool");
const QString kInt = QStringLiteral("int");
const QString kDouble = QStringLiteral("double");
const QString kString = QStringLiteral("string");
const QString kData = QStringLiteral("data");
const QString kStrings = QStringLiteral("strings");
const QString kList = QStringLiteral("list");
const QString kMap = QStringLiteral("map");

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

// Moves an unreadable file out of the way under a name that says when,
// never over an earlier one. Returns the new path, or none when it failed.
std::optional<QString> moveAside(const QString& path)
{
    const QString base = path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target) && n < 100; ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    if (QFileInfo::exists(target) || !QFile::rename(path, target))
        return std::nullopt;
    return target;
}

struct StandardDefaults {
    std::unique_ptr<UserDefaults> own;
    UserDefaults* override = nullptr;
};

StandardDefaults& standardDefaults()
{
    static StandardDefaults s;
    return s;
}

// The value as a reload would give it, so that memory and file agree; none
// for a type that cannot be stored. A text, a list of texts and data read
// back as themselves, so a long one (a whole snippet library is one data
// value) is not written out and read back at every change.
std::optional<QVariant> storedForm(const QVariant& value)
{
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

} // namespace

UserDefaults::UserDefaults(const QString& filePath) : m_path(filePath)
{
    if (!m_path.isEmpty())
        load();
}

UserDefaults& UserDefaults::standard()
{
    auto& s = standardDefaults();
    if (s.override)
        return *s.override;
    if (!s.own)
        s.own = std::make_unique<UserDefaults>(AppPaths::current().configDir()
                                               + QStringLiteral("/settings.json"));
    return *s.own;
}

void UserDefaults::setStandard(UserDefaults* defaults) { standardDefaults().override = defaults; }

void UserDefaults::load()
{
    // A save killed before its rename left a whole copy of the settings.
    m_removedLeftovers = AtomicFileWriter::removeLeftovers(m_path);
    QFile file(m_path);
    if (!file.exists())
        return;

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
            m_loadProblem = movedTo;
            qWarning("Settings file %s could not be read; moved to %s", qPrintable(m_path),
                     qPrintable(*movedTo));
        } else {
            // It could not be moved: writing would destroy it, so this
            // session keeps its settings in memory only.
            m_loadProblem = m_path;
            m_readOnly = true;
            qWarning("Settings file %s could not be read nor moved aside; changes stay in memory",
                     qPrintable(m_path));
        }
        return;
    }

    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        // A value of an unknown kind is skipped; the rest of the file stands.
        if (const auto decoded = decode(it.value()))
            m_values.insert(it.key(), *decoded);
        else
            qWarning("Settings file: ignoring unreadable value for \"%s\"", qPrintable(it.key()));
    }
}

void UserDefaults::save()
{
    if (m_path.isEmpty() || m_readOnly)
        return;

    QJsonObject values;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        if (const auto encoded = encode(it.value()))
            values.insert(it.key(), *encoded);
    }
    const QJsonObject root{{QStringLiteral("version"), kFormatVersion}, {QStringLiteral("values"), values}};

    const QString dir = QFileInfo(m_path).absolutePath();
    QString error;
    bool written = false;
    if (!PrivateFolder::ensure(dir))
        error = QStringLiteral("cannot create the folder %1").arg(dir);
    else
        written = AtomicFileWriter::write(m_path, QJsonDocument(root).toJson(QJsonDocument::Indented), &error);
    if (!written) {
        // The values stay in memory; the next change tries the write again.
        qWarning("Settings: cannot write %s: %s", qPrintable(m_path), qPrintable(error));
        m_lastWriteError = error;
        if (m_writeFailed)
            m_writeFailed(error);
        return;
    }
    m_lastWriteError.reset();
}

bool UserDefaults::contains(const QString& key) const { return m_values.contains(key); }

std::optional<QVariant> UserDefaults::object(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

std::optional<bool> UserDefaults::boolValue(const QString& key) const
{
    const auto v = object(key);
    if (!v || v->typeId() != QMetaType::Bool)
        return std::nullopt;
    return v->toBool();
}

std::optional<qint64> UserDefaults::integerValue(const QString& key) const
{
    const auto v = object(key);
    if (!v)
        return std::nullopt;
    if (v->typeId() == QMetaType::LongLong)
        return v->toLongLong();
    if (v->typeId() == QMetaType::Double)
        return wholeNumber(v->toDouble());
    return std::nullopt;
}

std::optional<double> UserDefaults::doubleValue(const QString& key) const
{
    const auto v = object(key);
    if (!v)
        return std::nullopt;
    if (v->typeId() == QMetaType::Double || v->typeId() == QMetaType::LongLong)
        return v->toDouble();
    return std::nullopt;
}

std::optional<QString> UserDefaults::stringValue(const QString& key) const
{
    const auto v = object(key);
    if (!v || v->typeId() != QMetaType::QString)
        return std::nullopt;
    return v->toString();
}

std::optional<QByteArray> UserDefaults::dataValue(const QString& key) const
{
    const auto v = object(key);
    if (!v || v->typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return v->toByteArray();
}

std::optional<QStringList> UserDefaults::stringListValue(const QString& key) const
{
    const auto v = object(key);
    if (!v)
        return std::nullopt;
    if (v->typeId() == QMetaType::QStringList)
        return v->toStringList();
    if (v->typeId() == QMetaType::QVariantList) {
        // A general list counts when every element is a string.
        QStringList strings;
        for (const QVariant& element : v->toList()) {
            if (element.typeId() != QMetaType::QString)
                return std::nullopt;
            strings << element.toString();
        }
        return strings;
    }
    return std::nullopt;
}

bool UserDefaults::store(const QString& key, const QVariant& value)
{
    if (!value.isValid())
        return m_values.remove(key) > 0;
    const std::optional<QVariant> normalized = storedForm(value);
    if (!normalized) {
        qWarning("Settings: value for \"%s\" has a type that cannot be stored (%s)", qPrintable(key),
                 value.typeName());
        return false;
    }
    const auto it = m_values.constFind(key);
    if (it != m_values.cend() && it->typeId() == normalized->typeId() && *it == *normalized)
        return false;
    m_values.insert(key, *normalized);
    return true;
}

void UserDefaults::set(const QString& key, const QVariant& value)
{
    if (store(key, value))
        save();
}

void UserDefaults::setValues(const QVariantMap& values)
{
    bool changed = false;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        changed = store(it.key(), it.value()) || changed;
    if (changed)
        save();
}

void UserDefaults::remove(const QString& key)
{
    if (m_values.remove(key) > 0)
        save();
}

} // namespace quorvane
