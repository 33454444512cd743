#pragma once

#include "platform/WindowFocusOffers.h"

#include <QAbstractNativeEventFilter>
#include <optional>

class QTimer;

namespace quorvane {

// ICCCM: a window that refuses the input focus (WM_HINTS input False) but
// lists WM_TAKE_FOCUS among its protocols is offered the keyboard with a
// WM_TAKE_FOCUS message, which Qt leaves unanswered for such a window. The
// manager sends it for a click as well as for its window switcher; a click
// is told by the button press the manager passes on right after, with the
// same server time, so an offer is reported only when no such press
// follows within a moment. A window that accepts the focus is sent the
// message too when the manager has focused it: that is no offer. Outside
// an X11 session it reports nothing.
//
// A message that comes while the keyboard is with no program's window
// (the focus on the root, on none, or on the manager's own window) is the
// manager's fallback after the focused window went, not the switcher: the
// switcher moves the keyboard from the window that has it. The message may
// come just before the one beneath that went is handed the keyboard back;
// a change of the active window after the message's time tells it so.
class X11WindowFocusOffers : public WindowFocusOffers, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit X11WindowFocusOffers(QObject* parent = nullptr);
    ~X11WindowFocusOffers() override;

    // How long a press may take to follow its offer.
    static constexpr int clickGraceMs = 150;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void notePress(quint32 time);
    void decide();

    quint32 m_protocols = 0;
    quint32 m_takeFocus = 0;
    quint32 m_wmState = 0;
    quint32 m_activeWindow = 0;
    // The server time the manager last named another window active.
    std::optional<quint32> m_lastActiveChange;
    quint8 m_xinput = 0;
    // Whether the input focus lies in a program's window (one the manager
    // manages, marked with WM_STATE, or inside one).
    bool programHoldsKeyboard() const;

    struct Pending {
        quint64 window;
        quint32 time;
        bool fallback;
    };
    std::optional<Pending> m_pending;
    std::optional<quint32> m_lastPressTime;
    QTimer* m_decide = nullptr;
};

} // namespace quorvane
