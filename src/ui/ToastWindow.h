#pragma once

#include "ui/FloatingCardWindow.h"

namespace quorvane {

class ToastView;

// The floating panel of one toast: above ordinary and floating windows,
// never activated, never given the keyboard, and blind to the mouse so
// clicks land on what lies beneath.
class ToastWindow : public FloatingCardWindow {
    Q_OBJECT
public:
    ToastWindow(const QString& message, bool composited);

    ToastView* view() const { return m_view; }

private:
    ToastView* m_view;
};

} // namespace quorvane
