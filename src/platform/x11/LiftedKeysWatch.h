#pragma once

#include <vector>

namespace quorvane {

// Which of the modifiers a stroke lifted and pressed again the user let go
// of in between.
//
// A stroke lifts the user's modifiers and presses them again after it. A
// release typed through the same keyboard device while such a key is up is
// dropped by the server, so a user who lets go in that moment (a remote
// desktop or a macro tool types through XTest, as we do) would find the key
// pressed again by us and left down, and every chord after it read with it.
// The server still reports every such release as a raw event. Each event
// carries the serial of our last request the server had handled, which
// tells the events before our press from those after it.
class LiftedKeysWatch {
public:
    // `fromSerial`: our first request whose events count (the look at the
    // keys down that the stroke was planned from).
    explicit LiftedKeysWatch(unsigned long fromSerial) : m_from(fromSerial) {}

    // `serial`: our request that pressed the key again.
    void pressedAgain(unsigned keycode, unsigned long serial);

    void note(unsigned keycode, bool press, unsigned long serial);

    // Keys let go of before we pressed them again, and not moved since: they
    // are down now only because of us.
    std::vector<unsigned> keysLetGo() const;

private:
    struct Key {
        unsigned code = 0;
        unsigned long pressedAgainAt = 0;
        int releasesBefore = 0; // ours, when we lifted it, among them
        int pressesBefore = 0;
        int eventsAfter = 0;    // our own press among them, when it took
    };
    std::vector<Key> m_keys;
    unsigned long m_from;
};

} // namespace quorvane
