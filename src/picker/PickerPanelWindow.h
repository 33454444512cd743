#pragma once

#include "ui/PanelShadow.h"

#include <QWidget>

#include <atomic>
#include <functional>

namespace quorvane {

// The picker's window: the panel (the view) and, where a compositor blends
// windows, the panel's soft shadow in the room around it.
//
// It keeps the one answer to whether the picker is open, which the
// keyboard thread reads: open from the moment it shows until a close
// begins, by whatever path the window goes. A close its controller starts
// says so first (markClosing), since a fade-out keeps the window on screen
// a moment longer. Every other way a window goes (the window manager's
// close, Alt+F4, close(), a hide from elsewhere) is handed to the
// controller, so that the picker closes the one way it always closes.
//
// One picker window lives at a time.
class PickerPanelWindow : public QWidget {
public:
    PickerPanelWindow();
    ~PickerPanelWindow() override;

    // Any thread.
    static bool isOpen() { return s_open.load(std::memory_order_acquire); }
    // A close begins: closed from now on, though a fade may still show it.
    void markClosing() { s_open.store(false, std::memory_order_release); }
    // Shown again (also during a fade-out, which brings no show event).
    void markOpen() { s_open.store(true, std::memory_order_release); }

    // Asked to close while open (the manager's close, Alt+F4, close()):
    // the window stays until the controller closes it, as it would on
    // Escape.
    std::function<void()> onCloseAsked;
    // Hidden while open, by a path the controller did not start: it is
    // gone already, and the controller closes what goes with it.
    std::function<void()> onHiddenWhileOpen;

    void setShadowShown(bool shown);
    QMargins shadowRoom() const { return m_shadowShown ? m_shadow.room() : QMargins(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static std::atomic<bool> s_open;

    PanelShadow m_shadow;
    bool m_shadowShown = false;
};

} // namespace quorvane
