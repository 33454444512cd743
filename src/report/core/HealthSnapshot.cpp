/*
 * Words gathered facts as the lines of a plain-text snapshot. text() fills a list in a fixed order
 * and joins it at the end, with small helpers for the wording of flags, the grab state and
 * minutes. It takes the current time from the Facts as well, so equal facts give equal text. Lines
 * about a pause, the keyboard layout and the uptime appear only when there is something to tell.
 */
#include "report/core/HealthSnapshot.h"

#include <QStringList>

namespace quorvane {

namespace {

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The switch has no default, so a compiler can warn about a state added later; applicationMissing
// breaks out to the last line, which also serves any value not listed.
QString grabLine(HealthSnapshot::GrabState grab)
{
    switch (grab) {
    case HealthSnapshot::GrabState::active:
        return QStringLiteral("Ctrl+V grab: active");
    case HealthSnapshot::GrabState::inactive:
        return QStringLiteral("Ctrl+V grab: INACTIVE");
    case HealthSnapshot::GrabState::monitorMissing:
        return QStringLiteral("Ctrl+V grab: monitor-nil");
    case HealthSnapshot::GrabState::applicationMissing:
        break;
    }
    return QStringLiteral("Ctrl+V grab: delegate-unavailable");
}

// Whole minutes, truncated toward zero.
qint64 minutesBetween(const QDateTime& from, const QDateTime& to)
{
    // 119 seconds give 1 and 59 give 0.
    return from.secsTo(to) / 60;
}

} // namespace

QString HealthSnapshot::text(const Facts& f)
{
    QStringList lines;
    QString path = f.programPath;
    // Replacing an empty string would put a "~" at each position of the path, hence the check.
    if (!f.homePath.isEmpty())
        path.replace(f.homePath, QStringLiteral("~"));
    lines << QStringLiteral("Path: ") + path;
    lines << (f.inputControlGranted ? QStringLiteral("Input control: granted")
                                    : QStringLiteral("Input control: NOT GRANTED"));
    lines << grabLine(f.grab);
    if (f.keyboardBlocked)
        lines << QStringLiteral("Keyboard blocked: ACTIVE")
                     + (f.keyboardHolder ? QStringLiteral(" (held by ") + *f.keyboardHolder + QLatin1Char(')') : QString());
    else
        lines << QStringLiteral("Keyboard blocked: off");
    // Only exactly 1 is singular: 0 gives "0 items", 1 gives "1 item".
    const auto counted = [](qsizetype n, const char* noun) {
        return QString::number(n) + QLatin1Char(' ') + QLatin1String(noun) + (n == 1 ? QString() : QStringLiteral("s"));
    };
    lines << QStringLiteral("History: ") + counted(f.items, "item") + QStringLiteral(", ") + counted(f.pins, "pin")
                 + QStringLiteral(", ") + counted(f.snippets, "snippet") + QStringLiteral(", ") + counted(f.boards, "board");
    // A pause that has ended or ends right now is not mentioned; one with 30 seconds left still
    // shows, as "0m left".
    if (f.captureSnoozedUntil && *f.captureSnoozedUntil > f.now)
        lines << QStringLiteral("Capture: PAUSED (%1m left)").arg(minutesBetween(f.now, *f.captureSnoozedUntil));
    lines << QStringLiteral("Settings: saveToDisk=") + flag(f.saveHistoryToDisk) + QStringLiteral(", retention=")
                 + f.retention + QStringLiteral(", privacyMarkers=") + flag(f.respectPrivacyMarkers)
                 + QStringLiteral(", excludePwdManagers=") + flag(f.excludePasswordManagers)
                 + QStringLiteral(", clearOnLock=") + flag(f.clearOnScreenLock) + QStringLiteral(", quickWipe=")
                 + flag(f.quickWipe) + QStringLiteral(", ai=") + flag(f.ai) + QStringLiteral(", suggestions=")
                 + flag(f.suggestions);
    lines << (f.autostart ? QStringLiteral("Autostart: enabled") : QStringLiteral("Autostart: off"));
    if (f.keyboardLayout && !f.keyboardLayout->isEmpty())
        lines << QStringLiteral("Keyboard layout: ") + *f.keyboardLayout;
    lines << QStringLiteral("Locale: ") + f.locale;
    if (f.launchedAt)
        lines << QStringLiteral("App uptime: %1m").arg(minutesBetween(*f.launchedAt, f.now));
    return lines.join(QLatin1Char('\n'));
}

} // namespace quorvane
