#pragma once

#include <QObject>

namespace quorvane {

// Requests between windows that cannot reach each other, one signal per
// request. Each goes by the name below wherever it is logged or matched:
//   openSettings        "QuorvaneOpenSettings"
//   openSettingsAbout   "QuorvaneOpenSettingsAbout"
//   openSettingsAI      "QuorvaneOpenSettingsAI"
//   openSettingsPrivacy "QuorvaneOpenSettingsPrivacy"
//   showQuickGuide      "QuorvaneShowQuickGuide"
//   rerunOnboarding     "QuorvaneRerunOnboarding"
//   dismissPicker       "QuorvaneDismissPicker"
// Main thread only.
class AppNotifications : public QObject {
    Q_OBJECT
public:
    static AppNotifications& shared();

    // Emits the signal of that name; false for a name that is not one.
    bool post(const QString& name);

Q_SIGNALS:
    void openSettings();
    // The settings window selects that tab; senders open the window first.
    void openSettingsAbout();
    void openSettingsAI();
    void openSettingsPrivacy();
    void showQuickGuide();
    void rerunOnboarding();
    void dismissPicker();

private:
    AppNotifications() = default;
};

} // namespace quorvane
