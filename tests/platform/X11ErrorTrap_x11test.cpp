// The error trap keeps routine X errors from ending the process and gives
// each error to the block of calls that caused it.
#include "platform/x11/X11ErrorTrap.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <X11/Xlib.h>

#include <thread>

using quorvane::X11ErrorTrap;

namespace {

// A window id no client holds: the server answers BadWindow.
constexpr Window kNoSuchWindow = 0x3fffff;

// XGetWindowProperty waits for the server's answer, so an error about w has come in by the time
// this returns; XMapWindow, used elsewhere here, has no reply and gives no such assurance.
void readPropertyOf(Display* dpy, Window w)
{
    Atom type;
    int format;
    unsigned long count, after;
    // Null at the start, so a failed request leaves nothing to free below.
    unsigned char* data = nullptr;
    XGetWindowProperty(dpy, w, XA_WM_NAME, 0, 16, False, AnyPropertyType, &type, &format, &count, &after, &data);
    if (data)
        XFree(data);
}

// Holds null when no display can be opened, which is why the tests assert dpy before use. Declare
// it ahead of a trap: locals are destroyed in reverse order, so the trap ends while its display is
// still open.
struct Connection {
    Display* dpy = XOpenDisplay(nullptr);
    ~Connection()
    {
        if (dpy)
            XCloseDisplay(dpy);
    }
};

} // namespace

TEST(X11ErrorTrap, ReportsTheErrorOfTheTrappedCalls)
{
    Connection c;
    ASSERT_TRUE(c.dpy);
    X11ErrorTrap trap(c.dpy);
    readPropertyOf(c.dpy, kNoSuchWindow);
    EXPECT_EQ(trap.sync(), BadWindow);
    EXPECT_EQ(trap.requestCode(), X_GetProperty);
}

TEST(X11ErrorTrap, AsyncErrorArrivesBySync)
{
    Connection c;
    ASSERT_TRUE(c.dpy);
    X11ErrorTrap trap(c.dpy);
    XMapWindow(c.dpy, kNoSuchWindow); // no reply: the error comes later
    // Xlib may still hold the map request in its output buffer here; sync() has to get it to the
    // server and collect the error before it can answer.
    EXPECT_EQ(trap.sync(), BadWindow);
    EXPECT_TRUE(trap.hasError());
}

TEST(X11ErrorTrap, KeepsTheFirstErrorOnly)
{
    Connection c;
    ASSERT_TRUE(c.dpy);
    X11ErrorTrap trap(c.dpy);
    readPropertyOf(c.dpy, kNoSuchWindow);
    XFreePixmap(c.dpy, kNoSuchWindow); // BadPixmap follows; the first error stays
    EXPECT_EQ(trap.sync(), BadWindow);
}

TEST(X11ErrorTrap, CleanCallsReportNoError)
{
    Connection c;
    ASSERT_TRUE(c.dpy);
    X11ErrorTrap trap(c.dpy);
    readPropertyOf(c.dpy, DefaultRootWindow(c.dpy));
    EXPECT_EQ(trap.sync(), 0);
}

TEST(X11ErrorTrap, ErrorsBeforeTheTrapAreNotItsOwn)
{
    Connection c;
    ASSERT_TRUE(c.dpy);
    X11ErrorTrap::installHandler();
    // The count covers the whole process and other tests may have raised it, so only the
    // difference is checked.
    const unsigned long strays = X11ErrorTrap::untrappedErrorCount();
    XMapWindow(c.dpy, kNoSuchWindow); // error still on its way when the trap starts
    X11ErrorTrap trap(c.dpy);
    // The server answers in order, so the stray error arrives no later than this reply, possibly
    // with the trap already set. It must still count as untrapped.
    readPropertyOf(c.dpy, DefaultRootWindow(c.dpy));
    EXPECT_EQ(trap.sync(), 0);
    EXPECT_EQ(X11ErrorTrap::untrappedErrorCount(), strays + 1);
}

TEST(X11ErrorTrap, InnermostTrapTakesTheError)
{
    Connection c;
    ASSERT_TRUE(c.dpy);
    X11ErrorTrap outer(c.dpy);
    {
        X11ErrorTrap inner(c.dpy);
        readPropertyOf(c.dpy, kNoSuchWindow);
        EXPECT_EQ(inner.sync(), BadWindow);
    }
    // Zero shows that the inner trap kept its error to itself. Once that trap's scope has ended,
    // the outer one takes errors again.
    EXPECT_EQ(outer.sync(), 0);
    XMapWindow(c.dpy, kNoSuchWindow);
    EXPECT_EQ(outer.sync(), BadWindow);
}

TEST(X11ErrorTrap, ConnectionsAreKeptApart)
{
    Connection a, b;
    ASSERT_TRUE(a.dpy && b.dpy);
    X11ErrorTrap trapA(a.dpy);
    X11ErrorTrap trapB(b.dpy);
    // Both traps are set, but the error belongs to b's connection, so trapA must stay at zero.
    readPropertyOf(b.dpy, kNoSuchWindow);
    EXPECT_EQ(trapB.sync(), BadWindow);
    EXPECT_EQ(trapA.sync(), 0);
}

TEST(X11ErrorTrap, UntrappedErrorDoesNotEndTheProcess)
{
    Connection c;
    ASSERT_TRUE(c.dpy);
    X11ErrorTrap::installHandler();
    const unsigned long strays = X11ErrorTrap::untrappedErrorCount();
    readPropertyOf(c.dpy, kNoSuchWindow);
    XSync(c.dpy, False);
    EXPECT_EQ(X11ErrorTrap::untrappedErrorCount(), strays + 1);
}

TEST(X11ErrorTrap, TrapsOnOtherThreadsWork)
{
    // Each thread opens its own connection. The loop stops at the first wrong code and returns it;
    // -1 means that no display could be opened.
    auto worker = [] {
        Connection c;
        int code = -1;
        if (c.dpy) {
            for (int i = 0; i < 50; ++i) {
                X11ErrorTrap trap(c.dpy);
                readPropertyOf(c.dpy, kNoSuchWindow);
                code = trap.sync();
                if (code != BadWindow)
                    break;
            }
        }
        return code;
    };
    int r1 = 0, r2 = 0;
    std::thread t1([&] { r1 = worker(); });
    std::thread t2([&] { r2 = worker(); });
    t1.join();
    t2.join();
    EXPECT_EQ(r1, BadWindow);
    EXPECT_EQ(r2, BadWindow);
}
