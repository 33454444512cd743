#pragma once

#include "platform/ApplicationNames.h"
#include "platform/DesktopEntryIndex.h"
#include "platform/FrontApplication.h"

#include <QByteArray>
#include <QList>

#include <deque>
#include <memory>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

namespace quorvane {

class X11Connection;
class X11WindowFacts;

// The active window of the X11 session and the application behind it.
//
// With an EWMH window manager (one whose _NET_SUPPORTING_WM_CHECK window
// points to itself) the manager's _NET_ACTIVE_WINDOW names it; otherwise
// the input focus does. Every read is guarded: windows close at any time.
//
// Each change of the active window is followed as the server reports it,
// with the server's time, so that a copy is traced to the application that
// was active when it was made, even when it is read a moment later. While
// one of our own windows, the window manager's or none is active, no
// application is: the record says so rather than naming an older one.
//
// What names a program (its windows' classes and processes, the window
// manager's own) is kept between asks (X11WindowFacts), so that tracing a
// copy to its program costs one round trip rather than a few for every
// window on the desktop.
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
    std::optional<quint64> activeWindow() override;
    bool isShowing(quint64 windowId) override;
    std::optional<FrontApp> applicationOf(quint64 windowId) override;
    std::optional<FrontApp> applicationOfOwner(quint64 ownerWindow, std::optional<qint64> ownerPid) override;
    std::optional<FrontApp> foreignFrontAt(std::optional<quint64> time) override;
    std::optional<FrontApp> lastForeign() override;
    std::optional<FrontApp> processOfOwner(quint64 ownerWindow, std::optional<qint64> ownerPid) override;

    // Requests sent to the X server so far: what the answers cost.
    quint64 requestsSent() const;

private:
    struct Activation {
        quint64 time = 0; // server time; 0: before anything was followed
        // None: one of our windows, the window manager's or none.
        std::optional<FrontApp> app;
    };

    void handleEvent(XEvent* event);
    void takeInReportedActivations();
    void noteActiveWindow(quint64 time);
    void noteActivation(unsigned long window, quint64 time);
    std::optional<FrontApp> foreignNow();
    // Without `withGeometry`, where the window lies is left empty.
    std::optional<FrontApp> describe(unsigned long window, bool withGeometry = true);
    ProgramIdentity identityOf(unsigned long window, const FrontApp& app);
    bool isForeignProcess(qint64 pid);
    std::optional<qint64> pidOf(unsigned long window);
    bool isForeign(unsigned long window);
    bool hasEwmhWindowManager();
    unsigned long currentActiveWindow();
    unsigned long windowWithKeyboard();
    unsigned long clientOfOwner(unsigned long owner, std::optional<qint64> ownerPid);
    QList<unsigned long> topLevelClients();
    unsigned long mostRecentlyActive(const QList<unsigned long>& windows) const;

    std::unique_ptr<X11Connection> m_connection;
    Display* m_display = nullptr;
    std::unique_ptr<X11WindowFacts> m_facts;
    std::shared_ptr<DesktopEntryIndex> m_desktopEntries;
    unsigned long m_activeAtom = 0;
    std::deque<Activation> m_activations; // as reported, oldest first
};

} // namespace quorvane
