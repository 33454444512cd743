#pragma once

#include <QString>

namespace quorvane {

// Where Quorvane keeps its files.
//   supportDir: $XDG_DATA_HOME/Quorvane (0700) - history, log, boards
//   configDir:  $XDG_CONFIG_HOME/Quorvane (0700) - the settings file
//   tempDir:    a private 0700 folder under $XDG_RUNTIME_DIR (never the
//               shared /tmp); its files are swept at start and quit
//   workDir:    $XDG_CACHE_HOME/Quorvane/work (0700), on disk: working
//               copies as large as the whole library (a backup being
//               written or unpacked), which a RAM-backed runtime folder
//               cannot hold
class AppPaths {
public:
    AppPaths(QString supportDir, QString configDir, QString tempDir, QString workDir = {});

    // Resolved from the environment (XDG variables, else their defaults).
    static AppPaths fromEnvironment();

    // The paths used by this process; fromEnvironment() until set.
    static const AppPaths& current();
    static void setCurrent(const AppPaths& paths);

    const QString& supportDir() const { return m_supportDir; }
    const QString& configDir() const { return m_configDir; }
    const QString& tempDir() const { return m_tempDir; }
    // The temporary folder when none was given.
    const QString& workDir() const { return m_workDir.isEmpty() ? m_tempDir : m_workDir; }

    // Creates the three folders private to the user, or narrows them to
    // the user when they exist.
    bool ensureExists() const;

private:
    QString m_supportDir;
    QString m_configDir;
    QString m_tempDir;
    QString m_workDir;
};

} // namespace quorvane
