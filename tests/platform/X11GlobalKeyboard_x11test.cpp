// The session keyboard against a real X server: grabs driven by xdotool,
// strokes typed into a Qt line edit of another process.
#include "platform/x11/X11GlobalKeyboard.h"
#include "platform/x11/X11ConnectionLoss.h"

#include "TestEnvironment.h"
#include "XvfbServer.h"
#include "Xdotool.h"

#include "PasteTarget.h"
#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// A connection of the test's own, a client apart from the keyboard's.
struct Connection {
    Display* dpy = XOpenDisplay(nullptr);
    ~Connection()
    {
        if (dpy)
            XCloseDisplay(dpy);
    }

    bool isDown(KeySym sym) const
    {
        char bits[32];
        XQueryKeymap(dpy, bits);
        const KeyCode code = XKeysymToKeycode(dpy, sym);
        return bits[code / 8] & (1 << (code % 8));
    }

    unsigned lockedModifiers() const
    {
        XkbStateRec state;
        XkbGetState(dpy, XkbUseCoreKbd, &state);
        return state.locked_mods;
    }
};


// Another client taking the whole keyboard, as a password prompt or an
// open menu does.
class ForeignKeyboardGrab {
public:
    ForeignKeyboardGrab() { grab(); }
    bool grab()
    {
        const bool ok = XGrabKeyboard(m_connection.dpy, DefaultRootWindow(m_connection.dpy), False, GrabModeAsync,
                                      GrabModeAsync, CurrentTime) == GrabSuccess;
        XSync(m_connection.dpy, False);
        return ok;
    }
    void release()
    {
        XUngrabKeyboard(m_connection.dpy, CurrentTime);
        XSync(m_connection.dpy, False);
    }

private:
    Connection m_connection;
};

// A text field of another client, as the X server sees it: a window with
// the keyboard focus that records the focus changes and the keys it gets.
class ForeignField {
public:
    ForeignField()
    {
        Display* dpy = m_connection.dpy;
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.event_mask = FocusChangeMask | KeyPressMask | StructureNotifyMask;
        m_window = XCreateWindow(dpy, DefaultRootWindow(dpy), 10, 10, 300, 40, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
        XMapRaised(dpy, m_window);
        XSync(dpy, False);
        waitUntil([&] {
            read();
            return m_mapped;
        }, 60000);
        XSetInputFocus(dpy, m_window, RevertToParent, CurrentTime);
        XSync(dpy, False);
        waitUntil([&] { return focused(); }, 60000);
        read();
        m_focusChanges.clear();
    }

    bool focused() const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_connection.dpy, &focus, &revert);
        return focus == m_window;
    }

    // Takes in what the server has sent so far.
    void read()
    {
        Display* dpy = m_connection.dpy;
        XSync(dpy, False);
        while (XPending(dpy) > 0) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == MapNotify)
                m_mapped = true;
            else if (ev.type == FocusIn || ev.type == FocusOut)
                m_focusChanges.append(QStringLiteral("%1 mode %2 detail %3")
                                          .arg(ev.type == FocusIn ? QStringLiteral("in") : QStringLiteral("out"))
                                          .arg(ev.xfocus.mode).arg(ev.xfocus.detail));
            else if (ev.type == KeyPress) {
                char text[8] = {};
                const int n = XLookupString(&ev.xkey, text, sizeof text, nullptr, nullptr);
                m_typed += QString::fromLatin1(text, n);
                m_keyTimes.append(ev.xkey.time);
            }
        }
    }

    QStringList focusChanges() const { return m_focusChanges; }
    QString focusReport() const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_connection.dpy, &focus, &revert);
        char* name = nullptr;
        XFetchName(m_connection.dpy, focus, &name);
        const QString report = QStringLiteral("focus 0x%1 (%2) field 0x%3").arg(focus, 0, 16).arg(QString::fromLatin1(name ? name : "?")).arg(m_window, 0, 16);
        if (name) XFree(name);
        return report;
    }
    QString typed() const { return m_typed; }
    void clearTyped()
    {
        read();
        m_typed.clear();
    }
    // The server's time of each key press it got, modifiers too.
    QList<quint64> keyTimes() const { return m_keyTimes; }

private:
    Connection m_connection;
    Window m_window = 0;
    bool m_mapped = false;
    QStringList m_focusChanges;
    QString m_typed;
    QList<quint64> m_keyTimes;
};

// xclip owns the clipboard with `text` until it ends.
std::unique_ptr<ForeignClient> ownClipboard(const QByteArray& text)
{
    auto owner = std::make_unique<ForeignClient>(
        QStringLiteral("xclip"), QStringList{QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")},
        text);
    waitUntil(
        [&] {
            return runTool(QStringLiteral("xclip"),
                           {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")})
                   == text;
        },
        60000);
    return owner;
}

// A variant of the US layout, for as long as it lives.
struct KeyboardLayout {
    explicit KeyboardLayout(const QString& variant)
    {
        int rc = -1;
        runTool(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us"), QStringLiteral("-variant"), variant},
                &rc);
        EXPECT_EQ(rc, 0);
    }
    ~KeyboardLayout() { runTool(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us")}); }
};

const KeyChord kCtrlV = Qt::CTRL | Qt::Key_V;
const KeyChord kCtrlShiftV = Qt::CTRL | Qt::SHIFT | Qt::Key_V;
const KeyChord kSuperAlt3 = Qt::META | Qt::ALT | Qt::Key_3;
// Typed last to show that earlier keys have done all they were going to.
const KeyChord kMarker = Qt::CTRL | Qt::Key_F12;

class X11GlobalKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(keyboard.isAvailable()) << qPrintable(keyboard.unavailableReason());
        keyboard.setEventHandler([this](const KeyEvent& event) {
            std::function<void(const KeyEvent&)> react;
            {
                std::lock_guard lock(mutex);
                received.append(event);
                react = reaction;
            }
            if (react)
                react(event);
        });
    }

    void TearDown() override
    {
        // Leave no key down and no lock on for the next test.
        runTool(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("ctrl"), QStringLiteral("shift"),
                                            QStringLiteral("super"), QStringLiteral("alt"), QStringLiteral("v"),
                                            QStringLiteral("3"), QStringLiteral("BackSpace")});
        Connection c;
        const unsigned locked = c.lockedModifiers();
        if (locked & LockMask)
            runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Caps_Lock")});
        if (locked & Mod2Mask)
            runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Num_Lock")});
    }

    // Reacts to each event on the keyboard thread, as the gesture logic does.
    void reactWith(std::function<void(const KeyEvent&)> react)
    {
        std::lock_guard lock(mutex);
        reaction = std::move(react);
    }

    QList<KeyEvent> events()
    {
        std::lock_guard lock(mutex);
        return received;
    }
    void clearEvents()
    {
        std::lock_guard lock(mutex);
        received.clear();
    }
    // Generous: keys typed by another process, on a machine that may be busy.
    static constexpr int kWaitMs = 60000;

    bool waitForEvents(qsizetype n, int timeoutMs = kWaitMs)
    {
        return waitUntil([&] { return events().size() >= n; }, timeoutMs);
    }
    bool waitForRelease(Qt::Key key, int timeoutMs = kWaitMs)
    {
        return waitUntil(
            [&] {
                const QList<KeyEvent> got = events();
                return std::any_of(got.begin(), got.end(),
                                   [&](const KeyEvent& e) { return e.isRelease() && e.key == key; });
            },
            timeoutMs);
    }
    // The marker chord (grabbed by the test) typed last: keys come in the
    // order they were typed, so once the marker's press is in, the keys
    // before it have brought all they were going to. Returns the events
    // before the marker, and clears them all.
    QList<KeyEvent> eventsBeforeMarker()
    {
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+F12")});
        EXPECT_TRUE(waitForRelease(Qt::Key_F12));
        QList<KeyEvent> got = events();
        got.erase(std::find_if(got.begin(), got.end(), [](const KeyEvent& e) { return e.key == Qt::Key_F12; }),
                  got.end());
        clearEvents();
        return got;
    }

    X11GlobalKeyboard keyboard;
    std::mutex mutex;
    QList<KeyEvent> received;
    std::function<void(const KeyEvent&)> reaction;
};

} // namespace

TEST_F(X11GlobalKeyboardTest, GrabbedChordArrivesAsPressAndReleaseInEveryLockState)
{
    ASSERT_EQ(keyboard.setGrabs({kCtrlV}), (QList<GrabResult>{{kCtrlV, GrabStatus::Grabbed}}));

    const struct {
        const char* name;
        QStringList locks;
    } cases[] = {
        {"no lock", {}},
        {"Num Lock", {QStringLiteral("Num_Lock")}},
        {"Caps Lock", {QStringLiteral("Caps_Lock")}},
        {"Num Lock and Caps Lock", {QStringLiteral("Num_Lock"), QStringLiteral("Caps_Lock")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& lock : c.locks)
            xdotool({QStringLiteral("key"), lock});
        clearEvents();
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
        // The release of V is the last key xdotool sends.
        ASSERT_TRUE(waitForRelease(Qt::Key_V));
        // xdotool lets go of Ctrl before V: that release arrives in the hold.
        QList<KeyEvent> got = events();
        got.removeIf([](const KeyEvent& e) { return e.key == Qt::Key_Control && e.isRelease(); });
        ASSERT_EQ(got.size(), 2);
        EXPECT_TRUE(got[0].isPress());
        EXPECT_EQ(got[0].chord(), kCtrlV); // the locks never show
        EXPECT_FALSE(got[0].isAutoRepeat);
        EXPECT_GT(got[0].serverTime, 0u);
        EXPECT_TRUE(got[1].isRelease());
        EXPECT_EQ(got[1].key, Qt::Key_V);
        EXPECT_FALSE(got[1].endedByStroke);
        for (const QString& lock : c.locks)
            xdotool({QStringLiteral("key"), lock});
    }
}

TEST_F(X11GlobalKeyboardTest, HeldChordRepeatsAsFlaggedPressesAndReleasesOnce)
{
    keyboard.setGrabs({kCtrlV});
    xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+v")});
    // Held until the server's auto-repeat (from 660 ms on, 25 times a
    // second) has sent two repeats.
    ASSERT_TRUE(waitForEvents(3));
    xdotool({QStringLiteral("keyup"), QStringLiteral("v")});
    xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
    ASSERT_TRUE(waitForRelease(Qt::Key_V));

    const QList<KeyEvent> got = events();
    ASSERT_GE(got.size(), 4);
    EXPECT_TRUE(got.first().isPress());
    EXPECT_FALSE(got.first().isAutoRepeat);
    for (qsizetype i = 1; i + 1 < got.size(); ++i) {
        EXPECT_TRUE(got[i].isPress()) << "event " << i;
        EXPECT_TRUE(got[i].isAutoRepeat) << "event " << i;
        EXPECT_EQ(got[i].chord(), kCtrlV);
    }
    EXPECT_TRUE(got.last().isRelease());
    EXPECT_EQ(got.last().key, Qt::Key_V);
}

TEST_F(X11GlobalKeyboardTest, KeysPressedDuringAHoldArriveToo)
{
    keyboard.setGrabs({kCtrlV, kMarker});
    xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+v")});
    ASSERT_TRUE(waitForEvents(1));
    xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return"), QStringLiteral("Escape")});
    ASSERT_TRUE(waitForEvents(7));
    xdotool({QStringLiteral("keyup"), QStringLiteral("v")});
    ASSERT_TRUE(waitForEvents(8));
    xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});

    QList<std::pair<bool, Qt::Key>> seen;
    for (const KeyEvent& e : eventsBeforeMarker()) {
        seen.append({e.isPress(), e.key});
        EXPECT_FALSE(e.isAutoRepeat);
        EXPECT_EQ(e.modifiers, Qt::ControlModifier);
    }
    const QList<std::pair<bool, Qt::Key>> expected{
        {true, Qt::Key_V},       {true, Qt::Key_Down},   {false, Qt::Key_Down},   {true, Qt::Key_Return},
        {false, Qt::Key_Return}, {true, Qt::Key_Escape}, {false, Qt::Key_Escape}, {false, Qt::Key_V},
    };
    EXPECT_EQ(seen, expected); // and the Ctrl release after the hold went to the focused window
}

TEST_F(X11GlobalKeyboardTest, StrokePastesIntoTheFocusedWindowWhateverTheUserHolds)
{
    keyboard.setGrabs({kCtrlV, kMarker});
    const auto owner = ownClipboard("pasted text");

    const struct {
        const char* name;
        QString held;
        KeySym heldKey;
    } cases[] = {
        {"nothing held", {}, NoSymbol},
        {"Ctrl held", QStringLiteral("ctrl"), XK_Control_L},
        // Ctrl+Shift+V does not paste in a line edit: Shift must be lifted.
        {"Shift held", QStringLiteral("shift"), XK_Shift_L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PasteTarget target;
        ASSERT_TRUE(target.waitForLine(QStringLiteral("ready")));
        if (!c.held.isEmpty())
            xdotool({QStringLiteral("keydown"), c.held});
        clearEvents();

        EXPECT_TRUE(keyboard.postPaste(PasteStroke::CtrlV));
        EXPECT_TRUE(target.waitForLine(QStringLiteral("text pasted text")));
        EXPECT_EQ(target.count(QStringLiteral("key Ctrl+V")), 1);

        Connection x;
        if (c.heldKey != NoSymbol) {
            EXPECT_TRUE(x.isDown(c.heldKey)) << "the user's key was not put back";
        }
        EXPECT_FALSE(x.isDown(XK_v));
        if (c.heldKey != XK_Control_L) {
            EXPECT_FALSE(x.isDown(XK_Control_L)) << "our Ctrl was left down";
        }
        if (!c.held.isEmpty())
            xdotool({QStringLiteral("keyup"), c.held});
        EXPECT_TRUE(eventsBeforeMarker().isEmpty()) << "our own stroke came back to our grab";
    }
}

TEST_F(X11GlobalKeyboardTest, PlainPasteStrokeIsCtrlShiftV)
{
    PasteTarget target;
    ASSERT_TRUE(target.waitForLine(QStringLiteral("ready")));
    EXPECT_TRUE(keyboard.postPaste(PasteStroke::CtrlShiftV));
    EXPECT_TRUE(target.waitForLine(QStringLiteral("key Ctrl+Shift+V")));
    Connection x;
    EXPECT_FALSE(x.isDown(XK_Shift_L));
    EXPECT_FALSE(x.isDown(XK_Control_L));
}

// A stroke asked for while the chord that started it is still held, as the
// plain-text paste and the board keys do.
TEST_F(X11GlobalKeyboardTest, StrokeDuringAHeldChordReachesTheWindowAndEndsTheHold)
{
    const auto owner = ownClipboard("board item");
    const struct {
        const char* name;
        KeyChord grabbed;
        QString keys;
        PasteStroke stroke;
        QString targetSees;
        QList<KeySym> stillDown;
        KeySym liftedKey;
    } cases[] = {
        {"plain-text paste", kCtrlShiftV, QStringLiteral("ctrl+shift+v"), PasteStroke::CtrlShiftV,
         QStringLiteral("key Ctrl+Shift+V"), {XK_Control_L, XK_Shift_L}, XK_v},
        {"board key", kSuperAlt3, QStringLiteral("super+alt+3"), PasteStroke::CtrlV,
         QStringLiteral("text board item"), {XK_Super_L, XK_Alt_L}, XK_3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keyboard.setGrabs({c.grabbed, kMarker});
        PasteTarget target;
        ASSERT_TRUE(target.waitForLine(QStringLiteral("ready")));
        clearEvents();
        const PasteStroke stroke = c.stroke;
        reactWith([this, stroke](const KeyEvent& e) {
            if (e.isPress() && !e.isAutoRepeat)
                keyboard.postPaste(stroke);
        });

        xdotool({QStringLiteral("keydown"), c.keys});
        EXPECT_TRUE(target.waitForLine(c.targetSees));
        ASSERT_TRUE(waitForEvents(2));

        const QList<KeyEvent> got = events();
        ASSERT_GE(got.size(), 2);
        EXPECT_EQ(got[0].chord(), c.grabbed);
        EXPECT_TRUE(got[1].isRelease());
        EXPECT_TRUE(got[1].endedByStroke);
        EXPECT_EQ(got[1].key, c.grabbed.key());

        Connection x;
        for (KeySym sym : c.stillDown)
            EXPECT_TRUE(x.isDown(sym)) << "modifier " << sym << " not held as before";
        EXPECT_FALSE(x.isDown(c.liftedKey));

        reactWith(nullptr);
        xdotool({QStringLiteral("keyup"), c.keys});
        EXPECT_EQ(eventsBeforeMarker().size(), 2) << "the real release came after the stroke had ended the hold";
    }
}

TEST_F(X11GlobalKeyboardTest, SecondGrabberOfAChordIsToldItIsTaken)
{
    keyboard.setGrabs({kCtrlV});
    X11GlobalKeyboard second;
    const KeyChord ctrlB = Qt::CTRL | Qt::Key_B;
    const KeyChord noSuchKey = Qt::CTRL | Qt::Key_F35;
    EXPECT_EQ(second.setGrabs({kCtrlV, ctrlB, noSuchKey}),
              (QList<GrabResult>{{kCtrlV, GrabStatus::TakenByAnotherProgram},
                                 {ctrlB, GrabStatus::Grabbed},
                                 {noSuchKey, GrabStatus::Unavailable}}));

    // The chord stays the first grabber's, in every lock state.
    xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")});
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
    EXPECT_TRUE(waitForEvents(2));

    // Once the first lets go, the chord can be had.
    keyboard.setGrabs({});
    EXPECT_EQ(second.setGrabs({kCtrlV}), (QList<GrabResult>{{kCtrlV, GrabStatus::Grabbed}}));
}

TEST_F(X11GlobalKeyboardTest, ReplacingTheGrabsLetsDroppedChordsThrough)
{
    const KeyChord ctrlB = Qt::CTRL | Qt::Key_B;
    keyboard.setGrabs({kCtrlV, ctrlB});
    EXPECT_EQ(keyboard.setGrabs({ctrlB}), (QList<GrabResult>{{ctrlB, GrabStatus::Grabbed}}));

    PasteTarget target;
    ASSERT_TRUE(target.waitForLine(QStringLiteral("ready")));
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v"), QStringLiteral("ctrl+b")});
    EXPECT_TRUE(target.waitForLine(QStringLiteral("key Ctrl+V")));
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(events().first().chord(), ctrlB);
    // A key typed last, as a marker: the field gets its keys in order, so
    // once it has the x, a Ctrl+B that reached it would have shown.
    xdotool({QStringLiteral("key"), QStringLiteral("x")});
    EXPECT_TRUE(target.waitForLine(QStringLiteral("key X")));
    EXPECT_EQ(target.count(QStringLiteral("key Ctrl+B")), 0);
}

TEST_F(X11GlobalKeyboardTest, AnotherClientsHoldCountsOnceItKeepsAGrabbedChordFromUs)
{
    keyboard.setGrabs({kCtrlV});
    EXPECT_EQ(keyboard.otherWindowHoldsKeyboardGrab(), std::optional<bool>(false));

    ForeignKeyboardGrab other;
    EXPECT_EQ(keyboard.otherWindowHoldsKeyboardGrab(), std::optional<bool>(false))
        << "a hold that kept nothing of ours from us, like an open menu, is no block";
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+b")});
    EXPECT_EQ(keyboard.otherWindowHoldsKeyboardGrab(), std::optional<bool>(false)) << "Ctrl+B is not ours";

    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
    EXPECT_EQ(keyboard.otherWindowHoldsKeyboardGrab(), std::optional<bool>(true));
    EXPECT_EQ(keyboard.otherWindowHoldsKeyboardGrab(), std::optional<bool>(true)) << "for as long as it holds";
    EXPECT_TRUE(events().isEmpty());

    other.release();
    EXPECT_EQ(keyboard.otherWindowHoldsKeyboardGrab(), std::optional<bool>(false));

    // A new hold counts again only once it keeps a chord from us.
    ASSERT_TRUE(other.grab());
    EXPECT_EQ(keyboard.otherWindowHoldsKeyboardGrab(), std::optional<bool>(false));
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
    EXPECT_EQ(keyboard.otherWindowHoldsKeyboardGrab(), std::optional<bool>(true));

    // A chord that reaches us again shows nobody holds the keyboard.
    other.release();
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
    ASSERT_TRUE(waitForRelease(Qt::Key_V));
    EXPECT_EQ(keyboard.otherWindowHoldsKeyboardGrab(), std::optional<bool>(false));
}

// While a chord of ours holds the keyboard, the server sends us no raw key
// events; a key let go meanwhile (the chord's own key, or a modifier let go
// before it) must not stay down in what we know of the keyboard, or a later
// Ctrl+V kept from us reads as an auto-repeat or as Ctrl+Alt+V, which is
// not ours, and another program's hold goes unnoticed for good.
TEST_F(X11GlobalKeyboardTest, AHoldIsSeenWhateverOrderTheKeysOfOurLastChordWentUpIn)
{
    struct Typed {
        const char* name;
        QList<QStringList> keys; // xdotool commands
        Qt::Key last;            // the release that ends our hold
    };
    const auto cmd = [](std::initializer_list<const char*> words) {
        QStringList out;
        for (const char* w : words)
            out.append(QString::fromLatin1(w));
        return out;
    };
    const Typed cases[] = {
        {"Ctrl+V tapped", {cmd({"key", "ctrl+v"})}, Qt::Key_V},
        {"Ctrl+V held, Ctrl let go first", {cmd({"keydown", "ctrl+v"}), cmd({"keyup", "ctrl"}), cmd({"keyup", "v"})},
         Qt::Key_V},
        {"quick wipe, modifiers let go first",
         {cmd({"keydown", "ctrl+alt+shift+BackSpace"}), cmd({"keyup", "ctrl", "alt", "shift"}),
          cmd({"keyup", "BackSpace"})},
         Qt::Key_Backspace},
        {"board key, modifiers let go first",
         {cmd({"keydown", "super+alt+3"}), cmd({"keyup", "super", "alt"}), cmd({"keyup", "3"})}, Qt::Key_3},
    };
    keyboard.setGrabs({kCtrlV, kSuperAlt3, Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_Backspace});
    for (const Typed& c : cases) {
        SCOPED_TRACE(c.name);
        clearEvents();
        for (const QStringList& keys : c.keys)
            xdotool(keys);
        ASSERT_TRUE(waitForRelease(c.last));
        EXPECT_EQ(keyboard.otherWindowHoldsKeyboardGrab(), std::optional<bool>(false));

        ForeignKeyboardGrab other;
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
        EXPECT_EQ(keyboard.otherWindowHoldsKeyboardGrab(), std::optional<bool>(true));
        other.release();
        EXPECT_EQ(keyboard.otherWindowHoldsKeyboardGrab(), std::optional<bool>(false));
    }
}

TEST_F(X11GlobalKeyboardTest, OurOwnStrokesAreNeverTakenForChordsKeptFromUs)
{
    keyboard.setGrabs({kCtrlV, kCtrlShiftV});
    // Our strokes go to the other client, past our own lifted grabs.
    ForeignKeyboardGrab other;
    EXPECT_TRUE(keyboard.postPaste(PasteStroke::CtrlV));
    EXPECT_TRUE(keyboard.postPaste(PasteStroke::CtrlShiftV));
    EXPECT_EQ(keyboard.otherWindowHoldsKeyboardGrab(), std::optional<bool>(false));
}

TEST_F(X11GlobalKeyboardTest, AskingNeverMovesTheFocusOfAnotherClientsFieldNorTakesItsKeys)
{
    keyboard.setGrabs({kCtrlV});
    ForeignField field;
    ASSERT_TRUE(field.focused());

    // A chord kept from us first, so that asking goes as far as it ever
    // does: whether the other client still holds the keyboard.
    {
        ForeignKeyboardGrab other;
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
        EXPECT_EQ(keyboard.otherWindowHoldsKeyboardGrab(), std::optional<bool>(true));
        other.release();
    }
    field.read();
    const QStringList byTheOtherClient = field.focusChanges(); // its grab and its letting go
    EXPECT_EQ(keyboard.otherWindowHoldsKeyboardGrab(), std::optional<bool>(false));

    // The user types on while we ask, far more often than the watchdog
    // does: for as long as the keys come, and at least 20 times however
    // few turns a busy machine gives us meanwhile.
    const QString text = QStringLiteral("the quick brown fox jumps over the lazy dog 0123456789 ").repeated(3);
    ForeignClient typist(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                     QStringLiteral("8"), text});
    int asked = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            EXPECT_EQ(keyboard.otherWindowHoldsKeyboardGrab(), std::optional<bool>(false));
            ++asked;
            field.read();
            return !typist.running() && asked > 20;
        },
        60000));
    waitUntil(
        [&] {
            field.read();
            return field.typed().size() >= text.size();
        },
        60000);
    EXPECT_EQ(field.typed(), text) << "keys were lost";
    EXPECT_EQ(field.focusChanges(), byTheOtherClient) << "asking moved the focus";
    EXPECT_TRUE(field.focused());
}

TEST_F(X11GlobalKeyboardTest, ProbingDuringOurOwnHoldKeepsTheHold)
{
    keyboard.setGrabs({kCtrlV});
    xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+v")});
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(keyboard.otherWindowHoldsKeyboardGrab(), std::optional<bool>(false));

    xdotool({QStringLiteral("key"), QStringLiteral("Down")});
    xdotool({QStringLiteral("keyup"), QStringLiteral("v")});
    ASSERT_TRUE(waitForEvents(4));
    const QList<KeyEvent> got = events();
    EXPECT_EQ(got[1].key, Qt::Key_Down);
    EXPECT_EQ(got[3].key, Qt::Key_V);
    EXPECT_FALSE(got[3].endedByStroke);
}

TEST_F(X11GlobalKeyboardTest, LayoutChangeGrabsTheChordsWhereTheKeysNowAre)
{
    keyboard.setGrabs({kCtrlV});
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
    ASSERT_TRUE(waitForEvents(2));
    const quint32 usKeycode = events().first().nativeKeycode;
    clearEvents();

    // Delivered to the main thread, as to the gesture logic.
    QObject receiver;
    QList<QList<GrabResult>> regrabbed;
    QObject::connect(&keyboard, &GlobalKeyboard::grabsReestablished, &receiver,
                     [&](const QList<GrabResult>& results) { regrabbed.append(results); });

    // A new mapping that moves none of our keys leaves the grabs alone:
    // lifting them even briefly lets a chord through to the focused window.
    {
        Connection x;
        int minCode = 0, maxCode = 0;
        XDisplayKeycodes(x.dpy, &minCode, &maxCode);
        KeySym unused = XK_F20;
        XChangeKeyboardMapping(x.dpy, maxCode, 1, &unused, 1);
        XSync(x.dpy, False);
    }
    // The notice comes before the keys typed after it.
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
    ASSERT_TRUE(waitForRelease(Qt::Key_V));
    QCoreApplication::processEvents();
    EXPECT_TRUE(regrabbed.isEmpty());
    clearEvents();

    {
        const KeyboardLayout dvorak(QStringLiteral("dvorak"));
        ASSERT_TRUE(waitUntil([&] { return !regrabbed.isEmpty(); }, kWaitMs));
        EXPECT_EQ(regrabbed.last(), (QList<GrabResult>{{kCtrlV, GrabStatus::Grabbed}}));

        // The layout may come in several steps, each grabbed anew as the
        // keyboard hears of it: a Ctrl+V typed before the last one is in
        // goes to the focused window, so it is typed until one reaches us.
        ASSERT_TRUE(waitUntil([&] {
            xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
            return waitForRelease(Qt::Key_V, 1000);
        }, kWaitMs));
        const KeyEvent press = events().first();
        EXPECT_EQ(press.chord(), kCtrlV);
        EXPECT_NE(press.nativeKeycode, usKeycode);
        regrabbed.clear();
    }
    EXPECT_TRUE(waitUntil([&] { return !regrabbed.isEmpty(); }, kWaitMs)) << "not grabbed again on the way back";
}

TEST(X11GlobalKeyboardServerLoss, TheKeyboardStopsWithoutEndingTheProcessWhenItsServerGoesAway)
{
    const QByteArray ownDisplay = qgetenv("DISPLAY");
    XvfbServer session; // a server of its own, to be closed under the keyboard
    ASSERT_TRUE(session.start(/*withWindowManager=*/false));
    qputenv("DISPLAY", ownDisplay);
    QSignalSpy lost(&X11ConnectionLoss::shared(), &X11ConnectionLoss::lost);

    X11GlobalKeyboard keyboard(session.display().toLatin1());
    ASSERT_TRUE(keyboard.isAvailable()) << qPrintable(keyboard.unavailableReason());
    ASSERT_EQ(keyboard.setGrabs({kCtrlV}), (QList<GrabResult>{{kCtrlV, GrabStatus::Grabbed}}));

    session.stop();
    EXPECT_TRUE(waitUntil([&] { return !keyboard.isAvailable(); }, 60000));
    EXPECT_EQ(keyboard.unavailableReason(), QStringLiteral("The X server went away."));
    EXPECT_EQ(keyboard.otherWindowHoldsKeyboardGrab(), std::nullopt);
    EXPECT_FALSE(keyboard.postPaste(PasteStroke::CtrlV));
    EXPECT_EQ(keyboard.setGrabs({kCtrlV}), (QList<GrabResult>{{kCtrlV, GrabStatus::Unavailable}}));
    EXPECT_TRUE(waitUntil([&] { return lost.count() == 1; }, 60000)) << "told on the main thread";
}

namespace {

// The modifiers held down are read from the keyboard whoever has the
// focus, and a key that is not a modifier counts for nothing.
TEST_F(X11GlobalKeyboardTest, HeldModifiersAreTheModifierKeysDownNow)
{
    const struct {
        const char* keys;
        Qt::KeyboardModifiers held;
    } cases[] = {
        {"ctrl", Qt::ControlModifier},
        {"ctrl+shift", Qt::ControlModifier | Qt::ShiftModifier},
        {"alt", Qt::AltModifier},
        {"super", Qt::MetaModifier},
        {"3", {}},
    };
    EXPECT_EQ(keyboard.heldModifiers(), Qt::KeyboardModifiers());
    for (const auto& c : cases) {
        xdotool({QStringLiteral("keydown"), QString::fromLatin1(c.keys)});
        EXPECT_TRUE(waitUntil([&] { return keyboard.heldModifiers() == c.held; }, kWaitMs)) << c.keys;
        xdotool({QStringLiteral("keyup"), QString::fromLatin1(c.keys)});
        EXPECT_TRUE(waitUntil([&] { return keyboard.heldModifiers() == Qt::KeyboardModifiers(); }, kWaitMs))
            << c.keys;
    }
}

} // namespace

namespace {

// The user's modifiers around our stroke, which lifts them and presses them
// again after it. What the user does is sent from other clients at a spread
// of moments around the stroke's own requests:
// - a modifier let go of meanwhile stays up: a release that lands between
//   our lift and our press would be lost, leaving the key down for every
//   chord after it (Super+Ctrl+V is no Ctrl+V);
// - while a hold has the keyboard, the modifiers it was planned with may go
//   up just before the stroke, as the keyboard is read, and stay up too;
// - modifiers held through a stroke typed during a hold are down again
//   after it, and a key typed meanwhile never reaches the focused window
//   ahead of the stroke: every one goes to the hold.
TEST_F(X11GlobalKeyboardTest, TheUsersModifiersAreAsTheUserLeftThemAroundOurStroke)
{
    enum class User { LetsGo, Types };
    const struct {
        const char* name;
        bool hold;
        User user;
        int spreadUs; // the user's action comes 0..spreadUs after the stroke starts
    } cases[] = {
        {"let go during the stroke", false, User::LetsGo, 600},
        {"let go as a hold's stroke is planned", true, User::LetsGo, 600},
        {"held through a hold's stroke, keys typed", true, User::Types, 600},
    };
    Connection user;
    Connection typist;
    const KeyCode super = XKeysymToKeycode(user.dpy, XK_Super_L);
    const KeyCode alt = XKeysymToKeycode(user.dpy, XK_Alt_L);
    const KeyCode y = XKeysymToKeycode(typist.dpy, XK_y);
    // One field for every case: one destroyed while it had the focus makes
    // the window manager put the focus somewhere, which on a busy machine
    // it may do once the next field already has it.
    ForeignField field;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        field.clearTyped();
        int stuck = 0;
        int putBack = 0;
        constexpr int rounds = 300;
        for (int round = 0; round < rounds; ++round) {
            XTestFakeKeyEvent(user.dpy, super, True, CurrentTime);
            XTestFakeKeyEvent(user.dpy, alt, True, CurrentTime);
            XSync(user.dpy, False);
            const quint64 hold = c.hold ? keyboard.holdKeys() : 0;
            if (c.hold) {
                ASSERT_NE(hold, 0u);
            }
            std::atomic<bool> go = false;
            std::thread acts([&] {
                while (!go)
                    std::this_thread::yield();
                const auto until = std::chrono::steady_clock::now()
                    + std::chrono::microseconds(round % 30 * c.spreadUs / 30);
                while (std::chrono::steady_clock::now() < until)
                    std::this_thread::yield();
                if (c.user == User::LetsGo) {
                    XTestFakeKeyEvent(user.dpy, alt, False, CurrentTime);
                    XTestFakeKeyEvent(user.dpy, super, False, CurrentTime);
                    XSync(user.dpy, False);
                } else {
                    XTestFakeKeyEvent(typist.dpy, y, True, CurrentTime);
                    XTestFakeKeyEvent(typist.dpy, y, False, CurrentTime);
                    XSync(typist.dpy, False);
                }
            });
            go = true;
            EXPECT_TRUE(keyboard.postStroke(KeyChord(Qt::Key_X)));
            acts.join();
            keyboard.letGoOfKeys(hold);
            const bool superDown = user.isDown(XK_Super_L);
            const bool altDown = user.isDown(XK_Alt_L);
            if (c.user == User::LetsGo && (superDown || altDown))
                ++stuck;
            if (c.user == User::Types && superDown && altDown)
                ++putBack;
            XTestFakeKeyEvent(user.dpy, alt, False, CurrentTime);
            XTestFakeKeyEvent(user.dpy, super, False, CurrentTime);
            XSync(user.dpy, False);
        }
        EXPECT_EQ(stuck, 0) << "rounds that left a modifier down";
        if (c.user == User::Types) {
            EXPECT_EQ(putBack, rounds) << "rounds after which the held modifiers were down again";
        }
        // Only our strokes reach the field: with no hold, the user's keys
        // are not the hold's to keep, and none are typed.
        const QString ours(rounds, QLatin1Char('x'));
        waitUntil([&] { field.read(); return field.typed().size() >= rounds; }, kWaitMs);
        field.read();
        EXPECT_EQ(field.typed().toStdString(), ours.toStdString())
            << "focus changes: " << field.focusChanges().join(QStringLiteral(", ")).toStdString() << " " << field.focusReport().toStdString();
    }
}

} // namespace

// The keys that reached the focused window after a given moment and before
// a hold took the keyboard are the ones a window of ours hands on: the
// keyboard names them by their times, without the modifiers, the keys
// before that moment, or the keys the hold took.
TEST_F(X11GlobalKeyboardTest, PressesBeforeAHoldAreTheKeysTheFocusedWindowTookSinceAMoment)
{
    ForeignField field;
    xdotool({QStringLiteral("key"), QStringLiteral("q")});
    ASSERT_TRUE(waitUntil([&] { field.read(); return field.typed() == QStringLiteral("q"); }, kWaitMs));
    const quint64 since = field.keyTimes().constLast();
    xdotool({QStringLiteral("key"), QStringLiteral("a"), QStringLiteral("shift+d")});
    ASSERT_TRUE(waitUntil([&] { field.read(); return field.typed() == QStringLiteral("qaD"); }, kWaitMs));
    const QList<quint64> times = field.keyTimes(); // q, a, Shift, d

    const quint64 hold = keyboard.holdKeys();
    ASSERT_NE(hold, 0u);
    xdotool({QStringLiteral("key"), QStringLiteral("c")});
    ASSERT_TRUE(waitForRelease(Qt::Key_C));

    EXPECT_EQ(keyboard.pressesBeforeHold(hold, since), (std::vector<quint64>{times[1], times[3]}));
    EXPECT_EQ(keyboard.pressesBeforeHold(hold, times[1]), (std::vector<quint64>{times[3]}));
    EXPECT_TRUE(keyboard.pressesBeforeHold(hold, 0).empty()) << "no moment, no keys";
    keyboard.letGoOfKeys(hold);
    EXPECT_TRUE(keyboard.pressesBeforeHold(hold, since).empty()) << "the hold is over";
    field.read();
    EXPECT_EQ(field.typed(), QStringLiteral("qaD")) << "the key the hold took reached the field";
}

// A chord that came to us through its grab went to no window: no window of
// ours has it to hand on.
TEST_F(X11GlobalKeyboardTest, AChordThatReachedUsIsNoPressBeforeAHold)
{
    keyboard.setGrabs({kMarker});
    ForeignField field;
    xdotool({QStringLiteral("key"), QStringLiteral("q")});
    ASSERT_TRUE(waitUntil([&] { field.read(); return field.typed() == QStringLiteral("q"); }, kWaitMs));
    const quint64 since = field.keyTimes().constLast();
    xdotool({QStringLiteral("key"), QStringLiteral("a"), QStringLiteral("ctrl+F12")});
    ASSERT_TRUE(waitForRelease(Qt::Key_F12));
    ASSERT_TRUE(waitUntil([&] { field.read(); return field.typed() == QStringLiteral("qa"); }, kWaitMs));
    const quint64 typedA = field.keyTimes().value(1); // q, a, Ctrl

    const quint64 hold = keyboard.holdKeys();
    ASSERT_NE(hold, 0u);
    EXPECT_EQ(keyboard.pressesBeforeHold(hold, since), (std::vector<quint64>{typedA}));
    keyboard.letGoOfKeys(hold);
}

// A stroke typed while a grabbed press is on its way to the handler would
// end that press before anyone read it (it may be a Ctrl+V still to be told
// apart as a tap or a hold): the stroke is not typed until it has been read.
TEST_F(X11GlobalKeyboardTest, AStrokeBehindAPressNotYetReadWaitsForIt)
{
    keyboard.setGrabs({kCtrlV, kMarker});
    PasteTarget target;
    ASSERT_TRUE(target.waitForLine(QStringLiteral("ready")));
    std::atomic<bool> reading{false};
    std::atomic<bool> letGo{false};
    reactWith([&](const KeyEvent& e) {
        if (!e.isPress() || e.key != Qt::Key_V)
            return;
        reading = true;
        while (!letGo)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+v")});
    ASSERT_TRUE(waitUntil([&] { return reading.load(); }, kWaitMs));

    EXPECT_EQ(keyboard.postStrokeBehindPresses(KeyChord(Qt::Key_X)), GlobalKeyboard::StrokeOutcome::pressUnread);
    letGo = true;
    ASSERT_TRUE(waitUntil(
        [&] { return keyboard.postStrokeBehindPresses(KeyChord(Qt::Key_X)) != GlobalKeyboard::StrokeOutcome::pressUnread; },
        kWaitMs));
    EXPECT_TRUE(target.waitForLine(QStringLiteral("text x")));
    reactWith(nullptr);
    xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+v")});
    EXPECT_FALSE(target.lines().contains(QStringLiteral("text xx"))) << "the stroke that waited was typed";
}

// Keys the user types while the line types held keys during a hold all
// come to us: none slips past the hold to the focused window in the moment
// a stroke lifts it, or it would land ahead of the keys held before it.
TEST_F(X11GlobalKeyboardTest, KeysTypedWhileAHoldTypesStrokesNeverSlipPastIt)
{
    ForeignField field;
    const quint64 hold = keyboard.holdKeys();
    ASSERT_NE(hold, 0u);
    std::atomic<bool> typing{true};
    std::atomic<int> typed{0};
    std::thread user([&] {
        Connection x;
        const KeyCode y = XKeysymToKeycode(x.dpy, XK_y);
        while (typing) {
            XTestFakeKeyEvent(x.dpy, y, True, CurrentTime);
            XTestFakeKeyEvent(x.dpy, y, False, CurrentTime);
            XSync(x.dpy, False);
            ++typed;
        }
    });
    // The strokes start once the user is typing: a loaded machine may not
    // have run the typist yet, and the strokes would then be over alone.
    // (Checked once the typist is stopped: it must be joined first.)
    waitUntil([&] { return typed.load() > 0; }, kWaitMs);
    // Well inside the hold's limit, however slow the machine.
    QElapsedTimer clock;
    clock.start();
    int strokes = 0;
    while (strokes < 100 && clock.elapsed() < 1000)
        strokes += keyboard.postStroke(KeyChord(Qt::Key_X)) ? 1 : 0;
    typing = false;
    user.join();
    keyboard.letGoOfKeys(hold);
    ASSERT_GT(strokes, 0);
    ASSERT_GT(typed.load(), 0);

    const QString ours(strokes, QLatin1Char('x'));
    waitUntil([&] { field.read(); return field.typed().size() >= strokes; }, kWaitMs);
    EXPECT_EQ(field.typed().toStdString(), ours.toStdString()) << typed.load() << " keys typed by the user meanwhile";
}

// Where the display server may leave the keyboard, and which window a paste
// must go to then. Openbox parks the focus on its own check window between
// a window closing and the next taking the keyboard: a paste aimed there
// would wait for a window that never takes a key.
TEST_F(X11GlobalKeyboardTest, TheFocusedWindowIsAProgramsOrNone)
{
    Connection c;
    Display* dpy = c.dpy;
    const Window root = DefaultRootWindow(dpy);
    const Atom checkAtom = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(dpy, root, checkAtom, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data),
              Success);
    ASSERT_EQ(count, 1u) << "runs with openbox";
    const Window managers = *reinterpret_cast<Window*>(data);
    XFree(data);

    // A program's window, managed and named.
    const Window program = XCreateSimpleWindow(dpy, root, 20, 20, 200, 80, 0, 0, 0);
    XClassHint hint{const_cast<char*>("focusprobe"), const_cast<char*>("QvFocusProbe")};
    XSetClassHint(dpy, program, &hint);
    XMapWindow(dpy, program);
    XSync(dpy, False);
    ASSERT_TRUE(waitUntil([&] {
        Atom wmState = XInternAtom(dpy, "WM_STATE", False);
        unsigned char* state = nullptr;
        const bool managed = XGetWindowProperty(dpy, program, wmState, 0, 1, False, AnyPropertyType, &type, &format,
                                                &count, &after, &state) == Success && type != None;
        if (state)
            XFree(state);
        return managed;
    }, kWaitMs));

    struct Case {
        const char* name;
        Window focus;
        quint64 expected;
    };
    const Case cases[] = {
        {"a program's window", program, program},
        {"the window manager's own window", managers, 0},
        {"back to the program's window", program, program},
    };
    const auto focusIs = [&](Window window) {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(dpy, &focus, &revert);
        return focus == window;
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Judged only while the focus stays where it was put: the manager
        // may move it meanwhile.
        std::optional<quint64> seen;
        for (int attempt = 0; attempt < 50 && !seen; ++attempt) {
            XSetInputFocus(dpy, row.focus, RevertToPointerRoot, CurrentTime);
            XSync(dpy, False);
            if (!waitUntil([&] { return focusIs(row.focus); }, kWaitMs))
                break;
            const std::optional<GlobalKeyboard::FocusedWindow> focused = keyboard.focusedWindow();
            ASSERT_TRUE(focused);
            if (focusIs(row.focus))
                seen = focused->window;
        }
        ASSERT_TRUE(seen) << "the focus never stayed put";
        EXPECT_EQ(*seen, row.expected);
    }
    XDestroyWindow(dpy, program);
    XSync(dpy, False);
}
