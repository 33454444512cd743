#pragma once

#include "platform/DesktopEntryIndex.h"
#include "platform/FrontApplication.h"

#include <QByteArray>

#include <memory>

typedef struct _XDisplay Display;

namespace quorvane {

// The active window of the X11 session and the application behind it.
//
// With an EWMH window manager (one whose _NET_SUPPORTING_WM_CHECK window
// points to itself) the manager's _NET_ACTIVE_WINDOW names it; otherwise
// the input focus does. Every read is guarded: windows close at any time.
class X11FrontApplication : public FrontApplication {
public:
    // `displayName` empty: the session's DISPLAY.
    explicit X11FrontApplication(std::shared_ptr<DesktopEntryIndex> desktopEntries = {},
                                 const QByteArray& displayName = {});
    ~X11FrontApplication() override;
    X11FrontApplication(const X11FrontApplication&) = delete;
    X11FrontApplication& operator=(const X11FrontApplication&) = delete;

    bool isAvailable() const { return m_display != nullptr; }

    std::optional<FrontApp> frontmost() override;
    std::optional<QString> windowTitle(quint64 windowId) override;
    bool activate(quint64 windowId) override;

private:
    bool hasEwmhWindowManager();
    unsigned long activeWindow();
    unsigned long clientWindowOf(unsigned long window);
    bool hasProperty(unsigned long window, unsigned long property);

    Display* m_display = nullptr;
    std::shared_ptr<DesktopEntryIndex> m_desktopEntries;
};

} // namespace quorvane
