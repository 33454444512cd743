/*
 * Hands a new ToastView to the base class as its card, then reads it back, typed, into m_view.
 */
#include "ui/ToastWindow.h"

#include "ui/ToastView.h"

namespace quorvane {

ToastWindow::ToastWindow(const QString& message, bool composited, ToastView::Mark mark)
    : FloatingCardWindow(new ToastView(message, mark), composited, Qt::ToolTip | Qt::WindowTransparentForInput)
    , m_view(static_cast<ToastView*>(card()))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace quorvane
