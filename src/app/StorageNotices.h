#pragma once

#include <QSet>
#include <QString>
#include <functional>

namespace quorvane {

// Tells the user, in plain words and once per kind of problem per run,
// that the history, the settings or the boards could not be read whole and
// were kept aside, or that they cannot be saved. Repeated failures (a full disk
// fails every save) stay quiet after the first notice.
class StorageNotices {
public:
    using Show = std::function<void(const QString& title, const QString& text)>;
    explicit StorageNotices(Show show);

    void historyKeptAside(const QString& path);
    void historyNotSaved(const QString& error, const QString& folder);
    // `path` is where the unreadable settings file went; when it is the
    // settings file itself, it could not be moved and is left untouched.
    void settingsKeptAside(const QString& path, const QString& settingsFile);
    void settingsNotSaved(const QString& error, const QString& settingsFile);
    void boardsKeptAside(const QString& path);
    void boardsNotSaved(const QString& error, const QString& folder);

private:
    enum class Kind { HistoryKeptAside, HistoryNotSaved, SettingsKeptAside, SettingsNotSaved, BoardsKeptAside, BoardsNotSaved };
    void tell(Kind kind, const QString& title, const QString& text);

    Show m_show;
    QSet<int> m_told;
};

} // namespace quorvane
