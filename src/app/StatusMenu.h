#pragma once

#include "platform/PlatformFeatures.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

class QMenu;

namespace quorvane {

// The tray icon's menu, built afresh each time it opens so that its titles
// show the state of that moment: the way into the picker, the warnings of
// a missing input permission and of a keyboard held by another program,
// pausing or resuming capture, the settings window, the quick guide, the
// problem report, the about page, and quitting. Its entries only ask; the
// application decides.
class StatusMenu : public QObject {
    Q_OBJECT
public:
    struct State {
        bool inputControlGranted = true;
        bool keyboardBlocked = false;           // another program holds the keyboard now
        std::optional<QString> keyboardHolder;  // its name, when known
        bool captureSnoozed = false;
        std::optional<QDateTime> snoozedUntil;  // absent, or far away: until resumed
        QDateTime now;
    };

    // The pause lengths offered, in seconds; negative pauses until resumed.
    static constexpr int untilResumed = -1;

    explicit StatusMenu(QObject* parent = nullptr);

    void build(QMenu& menu, const State& state);

    // "Resume capture (paused — 1m 1s left)" and its kin.
    static QString resumeTitle(const std::optional<QDateTime>& snoozedUntil, const QDateTime& now);
    // What "Check for Updates..." answers: there is no updater of our own.
    static QString updatesText() { return PlatformFeatures::softwareUpdateExplanation(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void openPickerRequested();
    void inputControlHelpRequested();
    // Seconds to pause, or untilResumed.
    void pauseRequested(int seconds);
    void resumeRequested();
    void quickGuideRequested();
    void reportProblemRequested();
    void settingsRequested();
    void aboutRequested();
    void checkForUpdatesRequested();
    void quitRequested();
};

} // namespace quorvane
