/*
 * Holds the picker's selection, tab and key requests between the side that asks and the side that
 * acts. The setters here emit only on a real change, so writing back the same value starts no
 * signal loop. Key actions are queued instead, and a token that changes with each one announces
 * them.
 */
#include "picker/state/PickerNavState.h"

#include "platform/UserDefaults.h"

#include <algorithm>
#include <utility>

namespace quorvane {

namespace {
const QString kLastTabKey = QStringLiteral("pickerLastTab");
}

PickerNavState::PickerNavState(UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    // A stored string that names no tab falls back to the clipboard tab.
    if (const std::optional<QString> raw = m_defaults.stringValue(kLastTabKey))
        m_activeTab = pickerTabFromRaw(*raw).value_or(PickerTab::clipboard);
}

void PickerNavState::setSelectedIndex(int index)
{
    if (m_selectedIndex == index)
        return;
    m_selectedIndex = index;
    Q_EMIT selectedIndexChanged(index);
}

void PickerNavState::setUsingKeyboard(bool on)
{
    if (m_isUsingKeyboard == on)
        return;
    m_isUsingKeyboard = on;
    Q_EMIT isUsingKeyboardChanged(on);
}

void PickerNavState::setActiveTab(PickerTab tab)
{
    if (m_activeTab == tab)
        return;
    m_activeTab = tab;
    Q_EMIT activeTabChanged(tab);
}

void PickerNavState::rememberTab()
{
    m_defaults.set(kLastTabKey, rawValue(m_activeTab));
}

void PickerNavState::moveSelection(int step)
{
    // Hover and scroll flag are set before the signals below, so a directly connected slot already
    // sees them.
    m_hoveredId.reset();
    m_scrollOnChange = true;
    if (!m_isUsingKeyboard) {
        setUsingKeyboard(true);
        return;
    }
    // With three rows the index stops at 2; with none, the inner max keeps it at 0.
    if (step > 0)
        setSelectedIndex(std::min(m_selectedIndex + 1, std::max(m_visibleRowCount - 1, 0)));
    else
        setSelectedIndex(std::max(m_selectedIndex - 1, 0));
}

void PickerNavState::resetForShowing()
{
    setSelectedIndex(0);
    setUsingKeyboard(false);
    m_hoveredId.reset();
}

void PickerNavState::sendKeyAction(const PickerKeyAction& action)
{
    // Queued before the signal, since a slot may take the actions at once.
    m_pending.append(action);
    ++m_keyActionToken;
    Q_EMIT keyActionTokenChanged(m_keyActionToken);
}

PickerKeyActions PickerNavState::takePendingKeyActions()
{
    return std::exchange(m_pending, {});
}

void PickerNavState::flipSelectAllTrigger()
{
    m_selectAllTrigger = !m_selectAllTrigger;
    Q_EMIT selectAllTriggerChanged();
}

void PickerNavState::flipPasteSelectedTrigger()
{
    m_pasteSelectedTrigger = !m_pasteSelectedTrigger;
    Q_EMIT pasteSelectedTriggerChanged();
}

void PickerNavState::flipMergeTrigger()
{
    m_mergeTrigger = !m_mergeTrigger;
    Q_EMIT mergeTriggerChanged();
}

} // namespace quorvane
