#pragma once

#include <QWidget>
#include <QWindow>

namespace quorvane {

// The id of the native window a top-level widget has now, 0 while it has
// none. Qt makes a new native window for some changes of a window's flags
// and the widget may go on naming the old one: ids compared with what the
// window system reports come from here.
inline quint64 nativeWindowId(const QWidget& widget)
{
    const QWindow* handle = widget.windowHandle();
    return handle && handle->handle() ? quint64(handle->winId()) : 0;
}

} // namespace quorvane
