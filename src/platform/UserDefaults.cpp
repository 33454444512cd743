/*
 * Keeps the settings in memory, answers typed reads from there and hands each real change to a
 * writer thread. A key lives either among the plain values or among the data values made on
 * demand, and every change takes it out of the other map. Changes collect in a set of keys that
 * save() passes on with the full contents. Write results come back through a queued call to the
 * thread of the home object, or sooner through flush().
 */
#include "platform/UserDefaults.h"

#include "platform/AppPaths.h"
#include "platform/JsonWholeNumber.h"
#include "platform/SettingsWriter.h"

#include <QMetaObject>
#include <QObject>
#include <QtDebug>

#include <memory>

namespace quorvane {

namespace {

struct StandardDefaults {
    std::unique_ptr<UserDefaults> own;
    UserDefaults* override = nullptr;
};

StandardDefaults& standardDefaults()
{
    static StandardDefaults s;
    return s;
}

} // namespace

UserDefaults::UserDefaults(const QString& filePath)
    : m_path(filePath), m_file(std::make_unique<SettingsFile>(filePath)), m_home(std::make_unique<QObject>())
{
    if (!m_path.isEmpty())
        load();
}

UserDefaults::~UserDefaults()
{
    // The writer finishes what it was handed before it goes.
    m_writer.reset();
}

UserDefaults& UserDefaults::standard()
{
    // An override hides the process's own object without destroying it, so setStandard(nullptr)
    // brings the same one back. The own object is made, and its file read, only when first asked
    // for with no override set.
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
    SettingsFile::Loaded loaded = m_file->load();
    m_values = std::move(loaded.values);
    m_data = std::move(loaded.data);
    m_loadProblem = loaded.problem;
    m_readOnly = loaded.mustNotWrite;
    m_removedLeftovers = loaded.removedLeftovers;
    // With no writer, later changes stay in memory and the file on disk is left alone.
    if (m_readOnly)
        return;
    m_writer = std::make_unique<SettingsWriter>(*m_file, [home = m_home.get(), this] {
        // Dropped with `home` should this object go first.
        QMetaObject::invokeMethod(home, [this] { reportOutcomes(); }, Qt::QueuedConnection);
    });
}

void UserDefaults::save()
{
    // Nobody will take these keys, so they are dropped here rather than piling up for the whole
    // session.
    if (!m_writer) {
        m_changed.clear();
        return;
    }
    // Copies that share their data: the writer encodes them on its thread.
    m_writer->write({m_values, m_data, std::exchange(m_changed, {})});
}

void UserDefaults::reportOutcomes()
{
    if (!m_writer)
        return;
    // Outcomes come oldest first, so the last one decides: a failure followed by a success calls
    // the handler once and leaves no last error.
    for (const std::optional<QString>& error : m_writer->takeOutcomes()) {
        // The values stay in memory; the next change tries the write again.
        m_lastWriteError = error;
        if (error && m_writeFailed)
            m_writeFailed(*error);
    }
}

void UserDefaults::flush()
{
    if (!m_writer)
        return;
    m_writer->waitUntilIdle();
    // Reports now instead of waiting for the event loop; the call already queued then finds these
    // outcomes taken.
    reportOutcomes();
}

void UserDefaults::waitForWrites()
{
    // Leaves the outcomes untaken, since reporting them here would run the handler and change the
    // last error on the calling thread.
    if (m_writer)
        m_writer->waitUntilIdle();
}

void UserDefaults::setWorkWatch(SettingsWorkWatch watch) { m_file->setWorkWatch(std::move(watch)); }

bool UserDefaults::contains(const QString& key) const { return m_values.contains(key) || m_data.contains(key); }

std::optional<QVariant> UserDefaults::object(const QString& key) const
{
    // May block: the value is made, or read from its own file, on this thread if nobody has needed
    // it yet.
    if (const auto data = m_data.constFind(key); data != m_data.cend())
        return QVariant((*data)->bytes(key, m_file->workWatch()));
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

std::function<std::optional<QByteArray>()> UserDefaults::dataReader(const QString& key) const
{
    // The reader shares ownership of the value and copies the key and watch, so it uses nothing of
    // this object later and still gives the old value if the key changes meanwhile.
    if (const auto data = m_data.constFind(key); data != m_data.cend())
        return [data = *data, key, watch = m_file->workWatch()]() -> std::optional<QByteArray> {
            return data->bytes(key, watch);
        };
    const std::optional<QByteArray> value = dataValue(key);
    return [value] { return value; };
}

std::optional<QStringList> UserDefaults::stringListValue(const QString& key) const
{
    const auto v = object(key);
    if (!v)
        return std::nullopt;
    if (v->typeId() == QMetaType::QStringList)
        return v->toStringList();
    // An empty general list passes too and gives an empty string list, while ["a", 1] gives none.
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
    std::optional<QVariant> normalized;
    if (value.isValid()) {
        // Compares and keeps the value in the form a reload would give, so memory and disk agree
        // on types. A refused value returns before anything is touched, leaving the old one in
        // place.
        normalized = SettingsFile::storedForm(value);
        if (!normalized) {
            qWarning("Settings: value for \"%s\" has a type that cannot be stored (%s)", qPrintable(key),
                     value.typeName());
            return false;
        }
    }
    // A value with a maker is replaced without comparing, as that could mean making it first; it
    // always counts as a change.
    const bool wasMadeLater = m_data.remove(key) > 0;
    if (!normalized) {
        if (m_values.remove(key) == 0 && !wasMadeLater)
            return false;
    } else {
        const auto it = m_values.constFind(key);
        // The types are compared as well because QVariant finds the integer 1 and the double 1.0
        // equal, and that switch must still reach the file.
        if (!wasMadeLater && it != m_values.cend() && it->typeId() == normalized->typeId() && *it == *normalized)
            return false;
        m_values.insert(key, *normalized);
    }
    m_changed.insert(key);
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
    // store() stands before the ||, so it runs for each entry; the other way round, entries after
    // the first change would be skipped.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        changed = store(it.key(), it.value()) || changed;
    if (changed)
        save();
}

void UserDefaults::setData(const QString& key, std::function<QByteArray()> make)
{
    // Keeps the key in one map only. No comparison with the old value is made, so each call leads
    // to a save.
    m_values.remove(key);
    m_data.insert(key, std::make_shared<SettingsData>(std::move(make)));
    m_changed.insert(key);
    save();
}

void UserDefaults::remove(const QString& key)
{
    // An invalid QVariant is store()'s sign for removal; a key that is not there causes no write.
    if (store(key, QVariant()))
        save();
}

} // namespace quorvane
