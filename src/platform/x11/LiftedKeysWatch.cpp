#include "platform/x11/LiftedKeysWatch.h"

#include <algorithm>

namespace quorvane {

void LiftedKeysWatch::pressedAgain(unsigned keycode, unsigned long serial)
{
    m_keys.push_back({keycode, serial});
}

void LiftedKeysWatch::note(unsigned keycode, bool press, unsigned long serial)
{
    if (serial < m_from)
        return;
    const auto key = std::find_if(m_keys.begin(), m_keys.end(), [&](const Key& k) { return k.code == keycode; });
    if (key == m_keys.end())
        return;
    if (serial >= key->pressedAgainAt)
        ++key->eventsAfter;
    else if (press)
        ++key->pressesBefore;
    else
        ++key->releasesBefore;
}

std::vector<unsigned> LiftedKeysWatch::keysLetGo() const
{
    std::vector<unsigned> out;
    for (const Key& k : m_keys) {
        // The key was down when the stroke was planned, and a user's keys
        // go up and down in turn: one release more than presses, besides
        // our lift, is a key left up. A press of a key already down is not
        // reported, so a key let go of and pressed again reads as down.
        const bool letGo = k.releasesBefore - 1 - k.pressesBefore >= 1;
        // Our press took (the key was up) and is all that came after it;
        // any later event of the user's was handled as it came.
        if (letGo && k.eventsAfter <= 1)
            out.push_back(k.code);
    }
    return out;
}

} // namespace quorvane
