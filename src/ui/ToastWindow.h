#pragma once

#include "ui/FloatingCardWindow.h"
#include "ui/ToastView.h"

namespace quorvane {

// The floating panel of one toast: above ordinary and floating windows,
// never activated, never given the keyboard, and blind to the mouse so
// clicks land on what lies beneath.
class ToastWindow : public FloatingCardWindow {
    Q_OBJECT
public:
    ToastWindow(const QString& message, bool composited, ToastView::Mark mark = ToastView::Mark::done);

    ToastView* view() const { return m_view; }

private:
    ToastView* m_view;
};

} // namespace quorvane
