#pragma once

#include "platform/GlobalKeyboard.h"

#include <memory>

namespace quorvane {

// The session keyboard on X11: passive key grabs on an X connection and a
// thread of our own, detectable auto-repeat, and XTest for strokes.
//
// The connection is shared by the keyboard thread and the callers, one at a
// time: the thread reads events under the same lock that setGrabs(),
// postStroke() and the grab probe take, and is woken after each of them,
// because a round trip may have queued events that no longer show on the
// socket.
class X11GlobalKeyboard : public GlobalKeyboard {
    Q_OBJECT
public:
    // Connects to $DISPLAY (or `displayName`) and starts the keyboard thread.
    explicit X11GlobalKeyboard(const QByteArray& displayName = {}, QObject* parent = nullptr);
    // Lets go of every grab. Waits for a handler call in progress, so a
    // handler must not wait without a time-out for the destroying thread.
    ~X11GlobalKeyboard() override;

    bool isAvailable() const override;
    QString unavailableReason() const override;
    void setEventHandler(EventHandler handler) override;
    using GlobalKeyboard::setGrabs;
    QList<GrabResult> setGrabs(const QList<KeyChord>& chords, const QList<KeyChord>& holdingKeys) override;
    QList<GrabResult> grabs() const override;
    bool postStroke(const KeyChord& chord) override;
    StrokeOutcome postStrokeBehindPresses(const KeyChord& chord) override;
    quint64 holdKeys() override;
    std::vector<quint64> pressesBeforeHold(quint64 keysHeld, quint64 since) override;
    void letGoOfKeys(quint64 keysHeld) override;
    std::optional<bool> otherWindowHoldsKeyboardGrab() override;
    Qt::KeyboardModifiers heldModifiers() override;
    std::optional<FocusedWindow> focusedWindow() override;

private:
    StrokeOutcome typeStroke(const KeyChord& chord, bool behindPresses);

    class Private;
    std::unique_ptr<Private> d;
};

} // namespace quorvane
