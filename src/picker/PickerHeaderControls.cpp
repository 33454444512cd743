/*
 * Carries out what the header's appearance, pause and clear controls ask for. It keeps no state of
 * its own: the mode, the pause and the history are read from ClipboardManager at each call, and
 * changes go straight back to it. Clearing a range happens at once, whereas clearing everything
 * first raises a confirmation through PickerDialogLayers and waits for confirmClearAll() or
 * cancelClearAll(). ClearToast then reports the result and offers the undo.
 */
#include "picker/PickerHeaderControls.h"

#include "picker/ClearToast.h"
#include "picker/PauseCountdown.h"
#include "picker/PickerDialogLayers.h"
#include "store/ClipboardManager.h"

namespace quorvane {

PickerHeaderControls::PickerHeaderControls(ClipboardManager& manager, PickerDialogLayers& dialogs,
                                           ClearToast& clearToast)
    : m_manager(manager)
    , m_dialogs(dialogs)
    , m_clearToast(clearToast)
{
}

// --- Appearance -----------------------------------------------------------------

AppearanceMode PickerHeaderControls::nextAppearanceMode(AppearanceMode mode)
{
    // Goes round in a circle, system to light to dark and back to system, so three clicks return
    // to the start. A value outside the enumerators ends up at system as well.
    switch (mode) {
    case AppearanceMode::system:
        return AppearanceMode::light;
    case AppearanceMode::light:
        return AppearanceMode::dark;
    case AppearanceMode::dark:
        return AppearanceMode::system;
    }
    return AppearanceMode::system;
}

AppearanceMode PickerHeaderControls::appearanceMode() const
{
    return m_manager.settings().appearanceMode;
}

namespace {

// The appearance button's symbol and help for the mode in force.
struct AppearanceButtonLook {
    const char* symbol;
    const char* toolTip;
};

AppearanceButtonLook appearanceButtonLook(AppearanceMode mode)
{
    switch (mode) {
    case AppearanceMode::system:
        // Leaves the switch for the return at the end, so that system and an unknown value share
        // one look.
        break;
    case AppearanceMode::light:
        return {"sun.max.fill", "Theme: Light"};
    case AppearanceMode::dark:
        return {"moon.fill", "Theme: Dark"};
    }
    return {"circle.lefthalf.filled", "Theme: System"};
}

} // namespace

QString PickerHeaderControls::appearanceSymbol(AppearanceMode mode)
{
    return QString::fromLatin1(appearanceButtonLook(mode).symbol);
}

QString PickerHeaderControls::appearanceToolTip(AppearanceMode mode)
{
    return QString::fromLatin1(appearanceButtonLook(mode).toolTip);
}

void PickerHeaderControls::cycleAppearance()
{
    // Changes one field of a full copy, so the other settings go back unchanged. Setting and
    // saving are separate calls, and both are made here.
    StoreSettings settings = m_manager.settings();
    settings.appearanceMode = nextAppearanceMode(settings.appearanceMode);
    m_manager.setSettings(settings);
    m_manager.saveSettings();
}

// --- Capture pause --------------------------------------------------------------

bool PickerHeaderControls::isCapturePaused() const
{
    return m_manager.isCaptureSnoozed();
}

void PickerHeaderControls::pauseCapture(std::optional<int> seconds)
{
    // Tests whether a number is there, not whether it is zero: 600 is passed on as 600.0 and 0 as
    // 0.0, while no number is passed on as none.
    m_manager.pauseCapture(seconds ? std::optional<double>(*seconds) : std::nullopt);
}

void PickerHeaderControls::resumeCapture()
{
    m_manager.resumeCapture();
}

QString PickerHeaderControls::pauseCountdownText() const
{
    // The end of the pause and the current time both come from the manager, so the time left is
    // measured by its clock.
    return PauseCountdown::menuText(m_manager.captureSnoozedUntil(), m_manager.clock().now());
}

QString PickerHeaderControls::pauseBannerLabel() const
{
    return PauseCountdown::bannerText(m_manager.captureSnoozedUntil(), m_manager.clock().now());
}

// --- Clearing -------------------------------------------------------------------

QDateTime PickerHeaderControls::clearRangeStart(ClearRange range) const
{
    // The namespace is needed: inside the class the plain name finds this one-argument method and
    // hides the free function.
    return quorvane::clearRangeStart(range, m_manager.clock().now());
}

bool PickerHeaderControls::canClearRanges() const
{
    // Looks at the whole history, not at a single range, so clearRange() can still find nothing to
    // clear.
    return !m_manager.items().isEmpty();
}

void PickerHeaderControls::clearRange(ClearRange range)
{
    // The count decides which notice follows: 3 shows the undo toast for 3 items, 0 goes on to the
    // checks below.
    const int held = m_manager.clear(clearRangeStart(range));
    if (held >= 1) {
        m_clearToast.showClearUndoToast(held);
        return;
    }
    // An Undo still on offer for an earlier clear stays: "Nothing to
    // clear" in its place would take away the only way back.
    if (m_clearToast.message() && m_clearToast.showsUndo() && !m_manager.clearUndoStash().isEmpty())
        return;
    m_clearToast.showClearToast(QStringLiteral("Nothing to clear"), false);
}

void PickerHeaderControls::requestClearAll()
{
    m_dialogs.setClearAllConfirmShown(true);
}

void PickerHeaderControls::confirmClearAll()
{
    const int held = m_manager.clearAllFromPicker();
    m_dialogs.setClearAllConfirmShown(false);
    // With a count of 0 the confirmation closes without a toast, unlike in clearRange().
    if (held > 0)
        m_clearToast.showClearUndoToast(held);
}

void PickerHeaderControls::cancelClearAll()
{
    m_dialogs.setClearAllConfirmShown(false);
}

void PickerHeaderControls::undoClear()
{
    // The toast goes first, so its Undo is no longer on offer while the items are being brought
    // back.
    m_clearToast.hide();
    m_manager.undoLastClear();
}

} // namespace quorvane
