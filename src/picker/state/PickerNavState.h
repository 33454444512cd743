#pragma once

#include "picker/state/PickerKeyAction.h"
#include "picker/state/PickerTab.h"

#include <QObject>
#include <QUuid>
#include <optional>

namespace quorvane {

class UserDefaults;

// Where the keyboard is in the picker, shared by the window, which turns
// keys into requests, and the view, which carries them out. It outlives
// every showing of the picker, so the active tab survives closing and
// reopening. Main thread only.
//
// The three triggers carry no value: whoever asks for the command flips
// the Bool, and the view performs the command once on every change.
class PickerNavState : public QObject {
    Q_OBJECT
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(bool isUsingKeyboard READ isUsingKeyboard WRITE setUsingKeyboard NOTIFY isUsingKeyboardChanged)
    Q_PROPERTY(int keyActionToken READ keyActionToken NOTIFY keyActionTokenChanged)
    Q_PROPERTY(bool selectAllTrigger READ selectAllTrigger NOTIFY selectAllTriggerChanged)
    Q_PROPERTY(bool pasteSelectedTrigger READ pasteSelectedTrigger NOTIFY pasteSelectedTriggerChanged)
    Q_PROPERTY(bool mergeTrigger READ mergeTrigger NOTIFY mergeTriggerChanged)
public:
    // The remembered tab is read from `defaults` ("pickerLastTab"); without
    // one, from the standard settings.
    explicit PickerNavState(UserDefaults& defaults, QObject* parent = nullptr);

    // Index of the keyboard-highlighted row among the navigable rows.
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    // The row under the pointer.
    std::optional<QUuid> hoveredId() const { return m_hoveredId; }
    void setHoveredId(const std::optional<QUuid>& id) { m_hoveredId = id; }
    // The keyboard highlight shows.
    bool isUsingKeyboard() const { return m_isUsingKeyboard; }
    void setUsingKeyboard(bool on);
    // The next change of selectedIndex scrolls the list to that row.
    bool scrollOnChange() const { return m_scrollOnChange; }
    void setScrollOnChange(bool on) { m_scrollOnChange = on; }

    PickerTab activeTab() const { return m_activeTab; }
    void setActiveTab(PickerTab tab);
    // Stores the active tab for the next launch.
    void rememberTab();

    // Number of navigable rows, kept up to date by the view.
    int visibleRowCount() const { return m_visibleRowCount; }
    void setVisibleRowCount(int count) { m_visibleRowCount = count; }

    // Down (step > 0) or Up (step < 0), one row, kept inside the list. The first press after opening, or after the
    // pointer took the highlight away, only shows the highlight.
    void moveSelection(int step);
    // What every showing of the picker starts from; the tab is kept.
    void resetForShowing();

    // Actions wait here until the view takes them; keyActionTokenChanged
    // tells it there are some.
    void sendKeyAction(const PickerKeyAction& action);
    PickerKeyActions takePendingKeyActions();
    const PickerKeyActions& pendingKeyActions() const { return m_pending; }
    int keyActionToken() const { return m_keyActionToken; }

    bool selectAllTrigger() const { return m_selectAllTrigger; }
    bool pasteSelectedTrigger() const { return m_pasteSelectedTrigger; }
    bool mergeTrigger() const { return m_mergeTrigger; }
    void flipSelectAllTrigger();
    void flipPasteSelectedTrigger();
    void flipMergeTrigger();

Q_SIGNALS:
    void selectedIndexChanged(int index);
    void isUsingKeyboardChanged(bool on);
    void activeTabChanged(quorvane::PickerTab tab);
    void keyActionTokenChanged(int token);
    void selectAllTriggerChanged();
    void pasteSelectedTriggerChanged();
    void mergeTriggerChanged();

private:

    UserDefaults& m_defaults;
    int m_selectedIndex = 0;
    std::optional<QUuid> m_hoveredId;
    bool m_isUsingKeyboard = false;
    bool m_scrollOnChange = false;
    PickerTab m_activeTab = PickerTab::clipboard;
    int m_visibleRowCount = 0;
    PickerKeyActions m_pending;
    int m_keyActionToken = 0;
    bool m_selectAllTrigger = false;
    bool m_pasteSelectedTrigger = false;
    bool m_mergeTrigger = false;
};

} // namespace quorvane
