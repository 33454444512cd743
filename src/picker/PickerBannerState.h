#pragma once

#include "picker/PickerCallbacks.h"

#include <QObject>

namespace quorvane {

class ClipboardManager;
class PickerNavState;

// Which of the banners over the picker's list show, and what their
// buttons do. A banner seen once is remembered in the user's defaults.
class PickerBannerState : public QObject {
    Q_OBJECT
public:
    static constexpr const char* privacyBannerSeenKey = "hasSeenPrivacyDiscoveryBanner";
    static constexpr const char* suggestionBannerSeenKey = "hasSeenSnippetSuggestionBanner";

    PickerBannerState(ClipboardManager& manager, PickerNavState& navState, const PickerCallbacks& callbacks,
                  QObject* parent = nullptr);

    bool showsPrivacyBanner() const;
    bool showsSuggestionBanner() const;
    bool showsPauseBanner() const;
    void openPrivacySettings();
    void dismissPrivacyBanner();
    void acknowledgeSuggestionBanner();

Q_SIGNALS:
    void bannersChanged();

private:
    void setFlag(const char* key);
    bool flag(const char* key) const;

    ClipboardManager& m_manager;
    PickerNavState& m_navState;
    const PickerCallbacks& m_callbacks;
};

} // namespace quorvane
