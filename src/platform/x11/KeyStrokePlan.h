#pragma once

#include <bitset>
#include <optional>
#include <vector>

namespace quorvane {

class X11KeyMap;

using KeysDown = std::bitset<256>;

// How to type one key with exactly some modifiers held, given the keys that
// are down now, and leave the modifiers as the user holds them.
//
// A program reads the modifiers from the keyboard's state, not from the
// stroke, so a Shift or Alt still held by the user would turn Ctrl+V into
// Ctrl+Shift+V or Ctrl+Alt+V, which do not paste. Such modifiers are lifted
// for the stroke and pressed again after it. A modifier of the stroke comes
// from a key of its own that the user does not hold (the right Ctrl while
// the left one is down), pressed and let go with the stroke: the stroke does
// not lean on the user's key, which may come up in the middle of it, and
// leaves that key as it was. Only when every key of that modifier is held
// is the user's used as it is. The stroke's own key, and the keys of the
// chord that asked for the stroke (`chordKeys`, such as the 3 of Super+Alt+3),
// are lifted when held and left up: pressing them again, or letting them
// auto-repeat, would type them or set the chord off anew. Lock bits (Caps
// Lock, Num Lock) are left alone.
struct KeyStrokePlan {
    std::vector<unsigned> lift;    // held keys released first
    std::vector<unsigned> press;   // modifiers of the stroke that are not held
    unsigned keycode = 0;          // pressed and released with `press` down
    std::vector<unsigned> restore; // lifted modifiers, pressed again at the end

    // Empty when the stroke needs a modifier that no key of the layout drives.
    static std::optional<KeyStrokePlan> make(const X11KeyMap& map, unsigned keycode, unsigned mask,
                                             const KeysDown& down, const KeysDown& chordKeys = {});

    friend bool operator==(const KeyStrokePlan&, const KeyStrokePlan&) = default;
};

} // namespace quorvane
