#pragma once

#include "settings/SessionLength.h"
#include "settings/SettingsServices.h"

#include <QHash>
#include <QWidget>

class QAbstractButton;

namespace quorvane {

class PillButton;
class SettingsToggleRow;
class StepperControl;

// How the history behaves over time: the session length after which it is
// wiped, the most items it keeps, duplicate removal, and clearing it now.
class ClipboardTab : public QWidget {
    Q_OBJECT
public:
    explicit ClipboardTab(const SettingsServices& services, QWidget* parent = nullptr);

    // Shows the stored session length as its choice (when the window
    // appears); writes nothing.
    void showStoredSessionLength();

    SessionLength::Option selectedDuration() const { return m_selected; }
    qint64 customMinutes() const { return m_customMinutes; }
    QAbstractButton* durationButton(SessionLength::Option option) const { return m_durationButtons.value(option); }
    StepperControl* customStepper() const { return m_customStepper; }
    QWidget* customStepperRow() const { return m_customRow; }
    StepperControl* maxItemsStepper() const { return m_maxItems; }
    SettingsToggleRow* removeDuplicatesRow() const { return m_removeDuplicates; }
    PillButton* clearSessionButton() const { return m_clearSession; }

    static constexpr int maxItemsLowest = 5;
    static constexpr int maxItemsHighest = 200;
    static constexpr int maxItemsStep = 5;

private:
    void chooseDuration(SessionLength::Option option);
    void stepCustomMinutes(int direction);
    void stepMaxItems(int direction);
    void setMaxItems(int value);
    void writeSessionLength(double seconds);
    void showSelection();
    void showFromStore();

    SettingsServices m_services;
    SessionLength::Option m_selected = SessionLength::Option::thirtyMinutes;
    qint64 m_customMinutes = 30;
    QHash<SessionLength::Option, QAbstractButton*> m_durationButtons;
    QWidget* m_customRow = nullptr;
    StepperControl* m_customStepper = nullptr;
    StepperControl* m_maxItems = nullptr;
    SettingsToggleRow* m_removeDuplicates = nullptr;
    PillButton* m_clearSession = nullptr;
};

} // namespace quorvane
