/*
 * Maps a request's text name to a signal on the one shared hub and emits it there, so receivers
 * connect once.
 */
#include "app/AppNotifications.h"

#include <QHash>

namespace quorvane {

AppNotifications& AppNotifications::shared()
{
    static AppNotifications* hub = new AppNotifications; // lives as long as the application
    return *hub;
}

bool AppNotifications::post(const QString& name)
{
    using Signal = void (AppNotifications::*)();
    // A new signal needs its row here too; without one it can be emitted directly but not by name.
    static const QHash<QString, Signal> signalsByName{
        {QStringLiteral("QuorvaneOpenSettings"), &AppNotifications::openSettings},
        {QStringLiteral("QuorvaneOpenSettingsAbout"), &AppNotifications::openSettingsAbout},
        {QStringLiteral("QuorvaneOpenSettingsAI"), &AppNotifications::openSettingsAI},
        {QStringLiteral("QuorvaneOpenSettingsPrivacy"), &AppNotifications::openSettingsPrivacy},
        {QStringLiteral("QuorvaneShowQuickGuide"), &AppNotifications::showQuickGuide},
        {QStringLiteral("QuorvaneRerunOnboarding"), &AppNotifications::rerunOnboarding},
        {QStringLiteral("QuorvaneDismissPicker"), &AppNotifications::dismissPicker},
    };
    // An unlisted name, even one differing only in case, yields a null member pointer.
    const Signal signal = signalsByName.value(name);
    if (!signal)
        return false;
    (this->*signal)();
    // True even when nothing is connected to the signal.
    return true;
}

} // namespace quorvane
