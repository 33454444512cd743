/*
 * Appearance, capture pausing and clearing are gathered behind one object that works on three
 * others passed in by reference. It holds only those references and no state of its own, so the
 * manager, the dialogs and the toast must all outlive it. The static appearance helpers depend on
 * their argument alone and need no instance.
 */
#pragma once

#include "picker/ClearRange.h"
#include "store/StoreSettings.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace quorvane {

class ClearToast;
class ClipboardManager;
class PickerDialogLayers;

// The picker header's controls: the appearance button, the capture pause
// and the clear menu with its confirmation and Undo.
class PickerHeaderControls {
public:
    PickerHeaderControls(ClipboardManager& manager, PickerDialogLayers& dialogs, ClearToast& clearToast);

    void cycleAppearance();
    static AppearanceMode nextAppearanceMode(AppearanceMode mode);
    AppearanceMode appearanceMode() const;
    static QString appearanceSymbol(AppearanceMode mode);
    static QString appearanceToolTip(AppearanceMode mode);

    bool isCapturePaused() const;
    // The length is in seconds, so 300 is five minutes; `std::nullopt` is what the menu passes for
    // a pause until the user resumes.
    void pauseCapture(std::optional<int> seconds);
    void resumeCapture();
    QString pauseCountdownText() const;
    QString pauseBannerLabel() const;

    void clearRange(ClearRange range);
    QDateTime clearRangeStart(ClearRange range) const;
    bool canClearRanges() const;
    void requestClearAll();
    void confirmClearAll();
    void cancelClearAll();
    void undoClear();

private:
    ClipboardManager& m_manager;
    PickerDialogLayers& m_dialogs;
    ClearToast& m_clearToast;
};

} // namespace quorvane
