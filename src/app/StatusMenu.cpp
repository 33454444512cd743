/*
 * Fills a caller's menu from a snapshot of the application's state and turns each chosen entry
 * into a signal. Nothing here changes that state: a click on a pause or resume entry shows in the
 * menu only after the next build with a new snapshot. The same object also filters the menu's key
 * presses, so it has to live as long as the menu is in use.
 */
#include "app/StatusMenu.h"

#include <QKeyEvent>
#include <QMenu>

namespace quorvane {

namespace {

// A snooze this far away is the store's way of saying "until resumed".
constexpr qint64 kForeverSeconds = qint64(100) * 365 * 86400;

// A name from elsewhere is shown as it is: an "&" in it marks no shortcut.
QString literal(const QString& text)
{
    // replace() edits in place, so it works on a copy. "R&D" becomes "R&&D", which the menu draws
    // as "R&D" again.
    QString out = text;
    return out.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QAction* addDisabled(QMenu& menu, const QString& title)
{
    QAction* action = menu.addAction(title);
    action->setEnabled(false);
    return action;
}

} // namespace

StatusMenu::StatusMenu(QObject* parent)
    : QObject(parent)
{
}

QString StatusMenu::resumeTitle(const std::optional<QDateTime>& snoozedUntil, const QDateTime& now)
{
    // A missing end and one more than 100 years of 365 days away read the same. This check comes
    // first, so the end time is known to exist below.
    if (!snoozedUntil || now.secsTo(*snoozedUntil) > kForeverSeconds)
        return QStringLiteral("Resume capture (paused until you resume)");
    // Part seconds are dropped and an end already past counts as zero: 59,999 ms left shows "59s",
    // and a snooze that ran out a moment ago shows "0s".
    const qint64 left = std::max<qint64>(0, now.msecsTo(*snoozedUntil) / 1000);
    if (left < 60)
        return QStringLiteral("Resume capture (paused \u2014 %1s left)").arg(left);
    // From one minute up the rest is split: 61 seconds give 61 / 60 = 1 and 61 % 60 = 1, so "1m 1s
    // left".
    return QStringLiteral("Resume capture (paused \u2014 %1m %2s left)").arg(left / 60).arg(left % 60);
}

void StatusMenu::build(QMenu& menu, const State& state)
{
    // clear() leaves submenus alive; the old pause submenu goes with them,
    // later: a rebuild may run inside that submenu's own triggered signal,
    // while it is still delivering the click.
    menu.clear();
    // The keys shown beside its entries work while the menu is open, the
    // only time it has the keyboard.
    menu.installEventFilter(this);
    // Detaching each old submenu keeps the next rebuild from finding it again, while deleteLater()
    // lets a signal still running in it finish. This must come before the new pause submenu is
    // added, or that one would be swept away too.
    for (QMenu* old : menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        old->setParent(nullptr);
        old->deleteLater();
    }
    connect(menu.addAction(QStringLiteral("Open Quorvane")), &QAction::triggered, this,
            &StatusMenu::openPickerRequested);
    if (!state.inputControlGranted) {
        connect(menu.addAction(QStringLiteral("\u26A0 Input Control Not Available \u2014 Click for Help")),
                &QAction::triggered, this, &StatusMenu::inputControlHelpRequested);
        menu.addSeparator();
    }
    if (state.keyboardBlocked) {
        addDisabled(menu, state.keyboardHolder
                              ? QStringLiteral("\u26A0 Keyboard Input Is Blocked by ") + literal(*state.keyboardHolder)
                              : QStringLiteral("\u26A0 Keyboard Input Is Blocked by Another App"));
        // Indented under the warning, as its remedy.
        addDisabled(menu, state.keyboardHolder
                              ? QStringLiteral("    Quit ") + literal(*state.keyboardHolder)
                                    + QStringLiteral(", or lock and unlock your screen")
                              : QStringLiteral("    Lock and unlock your screen to clear it"));
        menu.addSeparator();
    }
    // After a warning this directly follows another separator; QMenu by default draws neighbouring
    // ones as one.
    menu.addSeparator();
    if (!state.captureSnoozed) {
        QMenu* pause = menu.addMenu(QStringLiteral("Pause capture"));
        const QList<std::pair<QString, int>> spans{{QStringLiteral("5 minutes"), 300},
                                                   {QStringLiteral("15 minutes"), 900},
                                                   {QStringLiteral("1 hour"), 3600}};
        for (const auto& span : spans) {
            // Copied so that the lambda holds its own value, as it runs long after the loop is
            // over.
            const int seconds = span.second;
            connect(pause->addAction(span.first), &QAction::triggered, this,
                    [this, seconds] { Q_EMIT pauseRequested(seconds); });
        }
        pause->addSeparator();
        connect(pause->addAction(QStringLiteral("Until I resume")), &QAction::triggered, this,
                [this] { Q_EMIT pauseRequested(untilResumed); });
    } else {
        connect(menu.addAction(resumeTitle(state.snoozedUntil, state.now)), &QAction::triggered, this,
                &StatusMenu::resumeRequested);
    }
    menu.addSeparator();
    QAction* settings = menu.addAction(QStringLiteral("Settings..."));
    settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    connect(settings, &QAction::triggered, this, &StatusMenu::settingsRequested);
    menu.addSeparator();
    connect(menu.addAction(QStringLiteral("About Quorvane")), &QAction::triggered, this, &StatusMenu::aboutRequested);
    connect(menu.addAction(QStringLiteral("How to Use Quorvane")), &QAction::triggered, this,
            &StatusMenu::quickGuideRequested);
    connect(menu.addAction(QStringLiteral("Report a Problem\u2026")), &QAction::triggered, this,
            &StatusMenu::reportProblemRequested);
    connect(menu.addAction(QStringLiteral("Check for Updates...")), &QAction::triggered, this,
            &StatusMenu::checkForUpdatesRequested);
    menu.addSeparator();
    QAction* quit = menu.addAction(QStringLiteral("Quit Quorvane"));
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(quit, &QAction::triggered, this, &StatusMenu::quitRequested);
}

bool StatusMenu::eventFilter(QObject* watched, QEvent* event)
{
    auto* menu = qobject_cast<QMenu*>(watched);
    if (!menu || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    // The key together with its modifiers, so that Q alone does not match Ctrl+Q.
    const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
    for (QAction* action : menu->actions()) {
        // Entries without a shortcut are passed over. Only this menu's own entries are searched,
        // not those of the pause submenu.
        if (action->isEnabled() && !action->shortcut().isEmpty() && action->shortcut() == pressed) {
            // The menu closes first, so whatever the action opens does not come up under it.
            // Returning straight after the trigger matters: a handler may rebuild the menu and so
            // delete the actions this loop walks over.
            menu->close();
            action->trigger();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvane
