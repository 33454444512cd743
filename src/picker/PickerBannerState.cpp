/*
 * Answers which banners are due and carries out what their buttons ask. The privacy and suggestion
 * banners each depend on a stored flag, and bannersChanged goes out when one is first set. The
 * pause banner has no flag and follows the manager's capture state alone.
 */
#include "picker/PickerBannerState.h"

#include "picker/state/PickerNavState.h"
#include "platform/UserDefaults.h"
#include "store/ClipboardManager.h"
#include "ui/AppNotifications.h"

namespace quorvane {

// Manager, navigation state and callbacks are kept as references, so all three must outlive this
// object.
PickerBannerState::PickerBannerState(ClipboardManager& manager, PickerNavState& navState, const PickerCallbacks& callbacks,
                             QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_navState(navState)
    , m_callbacks(callbacks)
{
}

bool PickerBannerState::flag(const char* key) const
{
    // A flag never stored reads as false, that is, not seen yet.
    return m_manager.defaults().boolValue(QString::fromLatin1(key)).value_or(false);
}

void PickerBannerState::setFlag(const char* key)
{
    // A second dismissal neither writes nor signals again.
    if (flag(key))
        return;
    m_manager.defaults().set(QString::fromLatin1(key), true);
    Q_EMIT bannersChanged();
}

bool PickerBannerState::showsPrivacyBanner() const
{
    return !flag(privacyBannerSeenKey);
}

bool PickerBannerState::showsSuggestionBanner() const
{
    return !flag(suggestionBannerSeenKey) && m_navState.activeTab() == PickerTab::clipboard
        && m_manager.hasActiveSnippetSuggestion();
}

bool PickerBannerState::showsPauseBanner() const
{
    return m_manager.isCaptureSnoozed();
}

void PickerBannerState::openPrivacySettings()
{
    // The tab first: the settings window that the second request brings up
    // finds it waiting, even when it is made only now.
    Q_EMIT AppNotifications::shared().openSettingsPrivacy();
    if (m_callbacks.onOpenSettings)
        m_callbacks.onOpenSettings();
    // Opening the settings counts as having seen the banner, just as dismissing it does.
    setFlag(privacyBannerSeenKey);
}

void PickerBannerState::dismissPrivacyBanner()
{
    setFlag(privacyBannerSeenKey);
}

void PickerBannerState::acknowledgeSuggestionBanner()
{
    setFlag(suggestionBannerSeenKey);
}

} // namespace quorvane
