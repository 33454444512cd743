#pragma once

#include "settings/SettingsServices.h"

#include <QTimer>
#include <QWidget>

namespace quorvane {

class SegmentedControl;
class SettingsToggleRow;
class SymbolLabel;
class ThemedLabel;

// The application as a whole: starting at login, updates, the appearance,
// and whether the keyboard gesture and the paste can work in this session.
class GeneralTab : public QWidget {
    Q_OBJECT
public:
    explicit GeneralTab(const SettingsServices& services, QWidget* parent = nullptr);

    SettingsToggleRow* launchAtLoginRow() const { return m_launchAtLogin; }
    // The reason the last change of the login item failed; hidden otherwise.
    ThemedLabel* launchAtLoginError() const { return m_launchError; }
    SegmentedControl* appearancePicker() const { return m_appearance; }
    bool showsInputControlGranted() const { return m_inputGranted; }
    ThemedLabel* inputControlDescription() const { return m_inputDescription; }
    bool isPollingInputControl() const { return m_inputPoll.isActive(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setLaunchAtLogin(bool on);
    void showLaunchAtLogin();
    void chooseAppearance(int index);
    void refreshInputControl();

    SettingsServices m_services;
    SettingsToggleRow* m_launchAtLogin;
    ThemedLabel* m_launchError;
    SegmentedControl* m_appearance;
    SymbolLabel* m_inputSymbol;
    ThemedLabel* m_inputDescription;
    bool m_inputGranted = false;
    QTimer m_inputPoll;
};

} // namespace quorvane
