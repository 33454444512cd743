#include "platform/x11/KeyStrokePlan.h"

#include "platform/x11/X11KeyMap.h"

#include <algorithm>

namespace quorvane {

std::optional<KeyStrokePlan> KeyStrokePlan::make(const X11KeyMap& map, unsigned keycode, unsigned mask,
                                                 const KeysDown& down, const KeysDown& chordKeys)
{
    // A bit outside the eight modifiers cannot be typed.
    if (mask >> X11KeyMap::ModifierCount)
        return std::nullopt;

    const auto isDown = [&](unsigned code) { return code < down.size() && down.test(code); };
    const auto contains = [](const std::vector<unsigned>& v, unsigned code) {
        return std::find(v.begin(), v.end(), code) != v.end();
    };

    KeyStrokePlan plan;
    plan.keycode = keycode;
    for (unsigned code = 0; code < down.size(); ++code) {
        const bool chordKey = code == keycode || (chordKeys.test(code) && !map.isModifierKey(code));
        if (chordKey && isDown(code))
            plan.lift.push_back(code);
    }

    for (int index = 0; index < X11KeyMap::ModifierCount; ++index) {
        const unsigned bit = 1u << index;
        if (bit & map.lockMasks())
            continue;
        const std::vector<unsigned>& keys = map.modifierKeys(index);
        if (bit & mask) {
            // A key of its own, pressed and let go with the stroke: the
            // user may let go of theirs in the middle of it, and the
            // stroke would type a bare V.
            const auto own = std::find_if(keys.begin(), keys.end(),
                                          [&](unsigned code) { return !isDown(code) && code != keycode; });
            if (own != keys.end()) {
                plan.press.push_back(*own);
                continue;
            }
            // Every key of it is held: used as it is.
            if (std::any_of(keys.begin(), keys.end(), isDown))
                continue;
            return std::nullopt;
        }
        for (unsigned code : keys) {
            if (isDown(code) && code != keycode && !contains(plan.restore, code)) {
                plan.lift.push_back(code);
                plan.restore.push_back(code);
            }
        }
    }
    return plan;
}

} // namespace quorvane
