#pragma once

// The keys the X server holds down: what a case that typed and let go of
// everything must find none of. A program that fakes key events (to lift
// a held modifier out of its way, say) can leave one down, and every key
// typed after it then comes with that modifier.
#include <QStringList>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace quorvane::test {

class HeldKeys {
public:
    HeldKeys() : m_dpy(XOpenDisplay(nullptr)) {}
    ~HeldKeys()
    {
        if (m_dpy)
            XCloseDisplay(m_dpy);
    }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

    // The keys down now, by their names ("Alt_L").
    QStringList names()
    {
        QStringList out;
        for (const unsigned keycode : down())
            out.append(QString::fromLatin1(XKeysymToString(XkbKeycodeToKeysym(m_dpy, KeyCode(keycode), 0, 0))));
        return out;
    }

    // Lets go of every key down, as a hand lifting off the keyboard would.
    void letGo()
    {
        for (const unsigned keycode : down())
            XTestFakeKeyEvent(m_dpy, keycode, False, CurrentTime);
        if (m_dpy)
            XSync(m_dpy, False);
    }

private:
    QList<unsigned> down()
    {
        QList<unsigned> out;
        if (!m_dpy)
            return out;
        char keys[32];
        XQueryKeymap(m_dpy, keys);
        for (unsigned keycode = 8; keycode < 256; ++keycode)
            if (keys[keycode / 8] & (1 << (keycode % 8)))
                out.append(keycode);
        return out;
    }

    Display* m_dpy;
};

} // namespace quorvane::test
