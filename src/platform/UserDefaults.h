#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace quorvane {

// The typed settings file that stands for the user-defaults database:
// $XDG_CONFIG_HOME/Quorvane/settings.json. Values keep their type across a
// round trip (bool, integer, double, string, bytes, list of strings, and
// lists/maps of those). Every change is written at once, atomically, into
// a file only the user can read. A file
// that cannot be read is moved aside (settings.json.unreadable-<time>) and
// reported once through loadProblem(); it is never overwritten silently.
class UserDefaults {
public:
    // An empty path keeps the values in memory only (tests).
    explicit UserDefaults(const QString& filePath = QString());

    // The settings of this process (opened under AppPaths::current()).
    static UserDefaults& standard();
    static void setStandard(UserDefaults* defaults); // tests; nullptr restores

    bool contains(const QString& key) const;
    // The stored value as it was set (QVariant of type bool, qint64, double,
    // QString, QByteArray, QStringList, QVariantList or QVariantMap).
    std::optional<QVariant> object(const QString& key) const;

    // Typed reads: the value when it is stored with that type, else none.
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qint64> integerValue(const QString& key) const;  // also a double with no fraction
    std::optional<double> doubleValue(const QString& key) const;   // also an integer
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;
    std::optional<QStringList> stringListValue(const QString& key) const; // only a list of strings

    // Writes the file at once. An invalid QVariant removes the key; a value
    // of a type the file cannot hold is refused with a warning.
    void set(const QString& key, const QVariant& value);
    // Several values with one write of the file (same rules as set()).
    void setValues(const QVariantMap& values);
    void remove(const QString& key);

    QString filePath() const { return m_path; }
    // Set when the file existed but could not be read: where it was moved
    // (or the file itself when it could not be moved; then nothing is
    // written this session, so the file is never overwritten).
    std::optional<QString> loadProblem() const { return m_loadProblem; }
    // The temporary files of killed writes removed before the file was
    // read, by name, for the log.
    QStringList removedLeftovers() const { return m_removedLeftovers; }
    // Why the last write of the file failed; none once a write succeeds.
    // A failed write keeps the values in memory and is tried again with
    // the next change.
    std::optional<QString> lastWriteError() const { return m_lastWriteError; }
    // Told of every failed write, with the reason.
    void setWriteFailureHandler(std::function<void(const QString& error)> handler)
    {
        m_writeFailed = std::move(handler);
    }

private:
    void load();
    void save();
    bool store(const QString& key, const QVariant& value); // true when changed

    QString m_path;
    QMap<QString, QVariant> m_values;
    std::optional<QString> m_loadProblem;
    QStringList m_removedLeftovers;
    std::optional<QString> m_lastWriteError;
    std::function<void(const QString&)> m_writeFailed;
    bool m_readOnly = false;
};

} // namespace quorvane
