#pragma once

#include "settings/SettingsTab.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

class FrontApplication;
class KeyboardOwner;
class SettingsWindow;
class WindowDesktops;

// Brings the settings window forward: made the first time it is asked for,
// then kept, with all its state, until setup runs again. A request to show
// a given tab that comes before the window exists is remembered and
// honoured when it is made.
class SettingsOpener : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<SettingsWindow>()>;

    // The keyboard is taken through `keyboard`. With `desktops`, the window
    // comes to the desktop the user is on each time it is asked for; with
    // `front`, to the screen of the window the user works in (else the
    // pointer's).
    SettingsOpener(Factory factory, KeyboardOwner& keyboard, WindowDesktops* desktops = nullptr,
                   FrontApplication* front = nullptr, QObject* parent = nullptr);
    ~SettingsOpener() override;

    // Makes the window when needed, brings it to the current desktop,
    // centres it on the screen the user works on, raises it and gives it
    // the keyboard.
    void openSettings();
    // The window shows `tab`: at once when it exists, else once it is made.
    void requestTab(SettingsTab tab);
    // Closes the window and forgets it: the next opening builds it anew.
    void closeAndForget();

    SettingsWindow* window() const { return m_window.get(); }
    std::optional<SettingsTab> pendingTab() const { return m_pendingTab; }

private:
    Factory m_factory;
    WindowDesktops* m_desktops = nullptr;
    FrontApplication* m_front = nullptr;
    KeyboardOwner& m_keyboard;
    std::unique_ptr<SettingsWindow> m_window;
    std::optional<SettingsTab> m_pendingTab;
};

} // namespace quorvane
