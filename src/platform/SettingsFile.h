#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace quorvane {

// What writing the settings does, told on the thread that does it, so that
// a test can see which thread did the work (and hold the writer there).
enum class SettingsWork {
    valueMade,   // a data value made from its maker; the name is its key
    writingFile, // a file about to be written; the name is its file name
};
using SettingsWorkWatch = std::function<void(SettingsWork work, const QString& name)>;

// A data value made when it is first needed, on whichever thread needs it:
// a long list kept in the settings is encoded by the writer, not by the
// code that changed it.
class SettingsData {
public:
    explicit SettingsData(std::function<QByteArray()> make) : m_make(std::move(make)) {}

    // Makes the value the first time, once, whatever the thread.
    QByteArray bytes(const QString& key, const SettingsWorkWatch& watch);

private:
    std::once_flag m_once;
    std::function<QByteArray()> m_make;
    QByteArray m_bytes;
};

// The settings on disk: settings.json, {"version":1,"values":{key: tagged}},
// and beside it a folder "<name>.values" for long values, each in a file
// of its own that settings.json names and that is written only when its
// value changes, so that a small change costs a small file. A new value
// file gets a new name; settings.json names it once it is in place, so
// that the file as a whole changes at the one rename of settings.json.
// Loading is for the thread that made it; then write() is for one thread
// at a time.
class SettingsFile {
public:
    explicit SettingsFile(QString path);

    struct Loaded {
        QMap<QString, QVariant> values;
        // Data values in files of their own, read when first asked for, on
        // whichever thread asks: megabytes of them cost the start nothing.
        QHash<QString, std::shared_ptr<SettingsData>> data;
        // Where the unreadable file was moved, or the file itself when it
        // could not be moved (then it must never be written).
        std::optional<QString> problem;
        bool mustNotWrite = false;
        // Leftovers of killed writes removed before reading, by name.
        QStringList removedLeftovers;
    };
    // Reads the file and the value files it names. A value file that
    // settings.json does not name (a killed write's) is removed.
    Loaded load();

    // What one write stores: every value, and which changed since the
    // last write handed over.
    struct Change {
        QMap<QString, QVariant> values;
        QHash<QString, std::shared_ptr<SettingsData>> data; // made later
        QSet<QString> changed;
    };
    // Writes the changed values and settings.json. On failure the files
    // on disk stay as they were and `error` says why.
    bool write(const Change& change, QString* error);

    void setWorkWatch(SettingsWorkWatch watch);
    SettingsWorkWatch workWatch() const;

    // The value as a reload would give it; none for a type that cannot be
    // stored.
    static std::optional<QVariant> storedForm(const QVariant& value);

    // A value whose stored form reaches this many bytes gets a file of its own.
    static constexpr qsizetype ownFileFrom = 32 * 1024;

private:
    // How one value stands on disk: inline in settings.json, or in a
    // value file named there.
    struct Stored {
        QJsonValue inlineValue;
        QString fileName;
        QString fileTag; // how settings.json names the file's kind
    };

    QString valuesDir() const;
    std::optional<QVariant> readValueFile(const QString& key, const QJsonValue& reference);
    // The stored form of one changed value; a value file is written at
    // once, under a name not in use.
    std::optional<Stored> store(const QString& key, const QByteArray* data, const QVariant& value,
                                QSet<QString>& inUse, QStringList& written, QString* error);
    QString freshFileName(const QString& key, const QString& suffix, const QSet<QString>& inUse) const;
    bool writeFile(const QString& path, const QByteArray& bytes, QString* error);
    void sweepValueFiles(QStringList& removed);

    QString m_path;
    // What the files on disk hold now, per key; a key missing here is
    // written in full at the next write.
    QHash<QString, Stored> m_stored;
    mutable std::mutex m_watchMutex;
    SettingsWorkWatch m_watch;
};

} // namespace quorvane
