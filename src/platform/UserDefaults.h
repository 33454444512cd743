#pragma once

#include "platform/SettingsFile.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace quorvane {

class SettingsWriter;

// The typed settings file that stands for the user-defaults database:
// $XDG_CONFIG_HOME/Quorvane/settings.json (long values in files of their
// own beside it). Values keep their type across a round trip (bool,
// integer, double, string, bytes, list of strings, and lists/maps of
// those). A change is in memory at once, and written at once, atomically,
// into files only the user can read, on a thread of its own: the caller
// never waits for the disk. A file that cannot be read is moved aside
// (settings.json.unreadable-<time>) and reported once through
// loadProblem(); it is never overwritten silently.
class UserDefaults {
public:
    // An empty path keeps the values in memory only (tests).
    explicit UserDefaults(const QString& filePath = QString());
    // Finishes the writes of the changes made so far.
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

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
    // The same, to be read on any thread, later: a long value kept in a file
    // of its own is read only then, where it is wanted.
    std::function<std::optional<QByteArray>()> dataReader(const QString& key) const;
    std::optional<QStringList> stringListValue(const QString& key) const; // only a list of strings

    // An invalid QVariant removes the key; a value of a type the file
    // cannot hold is refused with a warning.
    void set(const QString& key, const QVariant& value);
    // Several values with one write of the file (same rules as set()).
    void setValues(const QVariantMap& values);
    // A data value made by `make` when it is first needed: by the writer,
    // on its thread, or by a reader asking for it sooner. `make` runs at
    // most once, on any thread, and may read only what it holds.
    void setData(const QString& key, std::function<QByteArray()> make);
    void remove(const QString& key);

    // Blocks until every change made so far is on disk (a quit, the end of
    // the session), and reports a failed write at once.
    void flush();
    // Blocks until every change made so far is written or failed; for any
    // thread. Its outcome is reported on this object's thread.
    void waitForWrites();

    // Told, on the thread that does it, of each value made from its maker
    // and each file about to be written (tests).
    void setWorkWatch(SettingsWorkWatch watch);

    QString filePath() const { return m_path; }
    // Set when the file existed but could not be read: where it was moved
    // (or the file itself when it could not be moved; then nothing is
    // written this session, so the file is never overwritten).
    std::optional<QString> loadProblem() const { return m_loadProblem; }
    // What killed writes left (temporary files, value files settings.json
    // did not name yet), removed before the file was read, by name, for
    // the log.
    QStringList removedLeftovers() const { return m_removedLeftovers; }
    // Why the last write of the file failed; none once a write succeeds.
    // A failed write keeps the values in memory and is tried again with
    // the next change.
    std::optional<QString> lastWriteError() const { return m_lastWriteError; }
    // Told of every failed write, with the reason, on this object's thread.
    void setWriteFailureHandler(std::function<void(const QString& error)> handler)
    {
        m_writeFailed = std::move(handler);
    }

private:
    void load();
    void save();
    bool store(const QString& key, const QVariant& value); // true when changed
    // Tells of the writes that ended since the last call.
    void reportOutcomes();

    QString m_path;
    QMap<QString, QVariant> m_values;
    // Data values given by their makers, by key (none of them in m_values).
    QHash<QString, std::shared_ptr<SettingsData>> m_data;
    // The keys changed since the last write was handed over.
    QSet<QString> m_changed;
    std::optional<QString> m_loadProblem;
    QStringList m_removedLeftovers;
    std::optional<QString> m_lastWriteError;
    std::function<void(const QString&)> m_writeFailed;
    bool m_readOnly = false;
    std::unique_ptr<SettingsFile> m_file;
    // Where the writer's outcomes are reported.
    std::unique_ptr<QObject> m_home;
    // None when nothing is written: in memory only, or a file that must
    // not be overwritten.
    std::unique_ptr<SettingsWriter> m_writer;
};

} // namespace quorvane
