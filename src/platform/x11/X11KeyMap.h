#pragma once

#include <QHash>
#include <Qt>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

typedef struct _XDisplay Display;

namespace quorvane {

// How the display's keyboard layout lays Qt's keys and modifiers onto key
// codes and modifier bits. Key codes follow the layout (on Dvorak, V is
// where the US layout has the full stop), and Alt, Super and Num Lock sit on
// whichever of the Mod1..Mod5 bits the layout gives them, so the map is read
// again whenever the layout changes.
class X11KeyMap {
public:
    static constexpr int ModifierCount = 8; // Shift, Lock, Control, Mod1..Mod5

    static X11KeyMap read(Display* display);

    // The key that types the key's keysym; 0 when the layout has none.
    unsigned keycodeFor(Qt::Key key) const { return m_keycodes.value(key, 0); }
    Qt::Key keyFor(unsigned keycode) const { return m_keys.value(keycode, Qt::Key_unknown); }

    // Modifier bits of Qt's modifiers; empty when one of them has no bit in
    // this layout (or is not one of Ctrl, Shift, Alt, Meta).
    std::optional<unsigned> maskFor(Qt::KeyboardModifiers modifiers) const;
    // Qt's modifiers of a key event's state; lock bits are left out.
    Qt::KeyboardModifiers modifiersFor(unsigned state) const;

    // What a grab must cover so that Caps Lock and Num Lock do not matter:
    // no lock, Caps Lock, Num Lock, both (fewer when there is no Num Lock).
    std::vector<unsigned> lockVariants() const;
    // Bits that are locks rather than held modifiers.
    unsigned lockMasks() const;

    // Keys that drive the modifier bit `index` (0 = Shift ... 7 = Mod5).
    const std::vector<unsigned>& modifierKeys(int index) const { return m_modifierKeys.at(index); }
    // Whether `keycode` drives any modifier bit.
    bool isModifierKey(unsigned keycode) const
    {
        return std::any_of(m_modifierKeys.cbegin(), m_modifierKeys.cend(), [keycode](const std::vector<unsigned>& keys) {
            return std::find(keys.cbegin(), keys.cend(), keycode) != keys.cend();
        });
    }

    unsigned altMask() const { return m_altMask; }
    unsigned superMask() const { return m_superMask; }
    unsigned numLockMask() const { return m_numLockMask; }

    // Building by hand, for tests of what uses the map.
    void setKey(Qt::Key key, unsigned keycode);
    void setModifierKeys(int index, std::vector<unsigned> keycodes) { m_modifierKeys.at(index) = std::move(keycodes); }
    void setMasks(unsigned alt, unsigned super, unsigned numLock);

private:
    QHash<int, unsigned> m_keycodes; // Qt::Key -> key code
    QHash<unsigned, Qt::Key> m_keys; // key code -> Qt::Key
    std::array<std::vector<unsigned>, ModifierCount> m_modifierKeys;
    unsigned m_altMask = 0;
    unsigned m_superMask = 0;
    unsigned m_numLockMask = 0;
};

} // namespace quorvane
