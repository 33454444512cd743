#pragma once

#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

using LogDetails = QMap<QString, QString>;

// The program-wide event log "quorvane.log" in the support folder: one line
// per event, written on a thread of its own so that no caller ever waits.
//
//   [yyyy-MM-dd HH:mm:ss.SSS] EVENT_NAME | key=value key2=value2
//
// Keys are sorted. In names, keys and values, CR, LF and backslash are
// escaped (\r, \n, \\), and every other control or invisible formatting
// character (NUL, direction overrides, line separators) as \xHH or \uHHHH,
// so that no value can forge a line or hide what it says. A value longer
// than 300 characters keeps its start and says how long it was. The file
// moves to "quorvane.log.old" once it is larger than 2 MiB. Clipboard
// content is never logged: only kinds, counts, lengths, names and error
// codes.
class DiagnosticLogger {
public:
    static DiagnosticLogger& shared();

    // Tests and the application point the logger at its folder; the file
    // is logDir + "/quorvane.log". Until then it writes under AppPaths.
    void setLogDirectory(const QString& dir);
    QString logPath() const;
    QString oldLogPath() const;

    void log(const QString& event, const LogDetails& details = {});

    void logStartup();
    void logEventTapResult(bool success, int retryCount);
    void logEventTapRetry(int attempt, int maxAttempts);
    void logError(const QString& context, const std::optional<QString>& error = std::nullopt);
    void logPickerOpened(int itemCount);
    void logClipboardCapture(const QString& type, const std::optional<QString>& sourceApp);
    void logPaste(const QString& type, int itemCount);

    // The start-up record's "version" text, e.g. "1.4 (212)"; main() sets it
    // because the logger cannot see the application's own metadata.
    static void setAppVersion(const QString& version);
    // Answers whether synthetic input and key grabs are possible at this
    // moment. The application installs it; the logger never talks to the
    // X server itself. Without one the answer is "not granted".
    static void setAccessibilityCheck(std::function<bool()> check);

    // Blocks until every event handed over so far is on disk (tests, quit).
    void flush();

    // One formatted line without its time stamp prefix (exposed for tests).
    static QString formatEntry(const QString& event, const LogDetails& details);
    static QString escape(const QString& value);

    static constexpr qint64 maxLogSize = 2 * 1024 * 1024;

    ~DiagnosticLogger();

private:
    DiagnosticLogger();
    struct Worker;
    std::unique_ptr<Worker> m_worker;
};

} // namespace quorvane
