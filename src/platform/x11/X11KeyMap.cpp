/*
 * Reads the display's keyboard layout into plain tables and answers key and modifier questions
 * from them. read() does the talking to the X server; the lookups afterwards use stored values
 * alone, so a changed layout shows only in a map that is read anew. Key codes are entered in two
 * passes and the first entry wins, so the order of the passes decides which key a code reads back
 * as. The modifier masks found last feed maskFor(), modifiersFor() and the lock helpers, where a
 * mask of 0 means that the layout lacks that modifier.
 */
#include "platform/x11/X11KeyMap.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace quorvane {

namespace {

struct KeyName {
    Qt::Key key;
    KeySym keysym;
};

// Keys by their keysym in the first group of the layout. The first entry of
// a key is the one grabbed and typed; later ones (right-hand modifiers,
// capitals) only name a key that arrives.
constexpr KeyName kKeyNames[] = {
    {Qt::Key_Escape, XK_Escape},       {Qt::Key_Return, XK_Return},     {Qt::Key_Enter, XK_KP_Enter},
    {Qt::Key_Tab, XK_Tab},             {Qt::Key_Tab, XK_ISO_Left_Tab},  {Qt::Key_Space, XK_space},
    {Qt::Key_Backspace, XK_BackSpace}, {Qt::Key_Delete, XK_Delete},     {Qt::Key_Insert, XK_Insert},
    {Qt::Key_Home, XK_Home},           {Qt::Key_End, XK_End},           {Qt::Key_PageUp, XK_Prior},
    {Qt::Key_PageDown, XK_Next},       {Qt::Key_Left, XK_Left},         {Qt::Key_Up, XK_Up},
    {Qt::Key_Right, XK_Right},         {Qt::Key_Down, XK_Down},
    {Qt::Key_Shift, XK_Shift_L},       {Qt::Key_Shift, XK_Shift_R},
    {Qt::Key_Control, XK_Control_L},   {Qt::Key_Control, XK_Control_R},
    {Qt::Key_Alt, XK_Alt_L},           {Qt::Key_Alt, XK_Alt_R},
    {Qt::Key_Meta, XK_Meta_L},         {Qt::Key_Meta, XK_Meta_R},
    {Qt::Key_Super_L, XK_Super_L},     {Qt::Key_Super_R, XK_Super_R},
    {Qt::Key_CapsLock, XK_Caps_Lock},  {Qt::Key_NumLock, XK_Num_Lock},
    {Qt::Key_Minus, XK_minus},         {Qt::Key_Equal, XK_equal},       {Qt::Key_Comma, XK_comma},
    {Qt::Key_Period, XK_period},       {Qt::Key_Slash, XK_slash},       {Qt::Key_Semicolon, XK_semicolon},
    {Qt::Key_Apostrophe, XK_apostrophe}, {Qt::Key_BracketLeft, XK_bracketleft},
    {Qt::Key_BracketRight, XK_bracketright}, {Qt::Key_Backslash, XK_backslash},
    {Qt::Key_QuoteLeft, XK_grave},
};

// Letters, digits and F1 to F12 are consecutive in both numberings, so an offset is enough: XK_c
// is XK_a + 2 and gives Key_A + 2, Key_C. Capitals land on the same keys; the rest comes from the
// table.
Qt::Key keyForKeysym(KeySym sym)
{
    if (sym >= XK_a && sym <= XK_z)
        return Qt::Key(Qt::Key_A + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z)
        return Qt::Key(Qt::Key_A + (sym - XK_A));
    if (sym >= XK_0 && sym <= XK_9)
        return Qt::Key(Qt::Key_0 + (sym - XK_0));
    if (sym >= XK_F1 && sym <= XK_F12)
        return Qt::Key(Qt::Key_F1 + (sym - XK_F1));
    for (const KeyName& k : kKeyNames)
        if (k.keysym == sym)
            return k.key;
    return Qt::Key_unknown;
}

// The keysym grabbed and typed for a key.
KeySym keysymForKey(Qt::Key key)
{
    // Letters give the lower-case keysym, the one their key has without Shift.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return XK_F1 + (key - Qt::Key_F1);
    // The scan stops at the first match, so Key_Shift gives XK_Shift_L and never XK_Shift_R.
    for (const KeyName& k : kKeyNames)
        if (k.key == key)
            return k.keysym;
    return NoSymbol;
}

QList<Qt::Key> namedKeys()
{
    QList<Qt::Key> keys;
    for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k)
        keys.append(Qt::Key(k));
    for (int k = Qt::Key_0; k <= Qt::Key_9; ++k)
        keys.append(Qt::Key(k));
    for (int k = Qt::Key_F1; k <= Qt::Key_F12; ++k)
        keys.append(Qt::Key(k));
    // Keys with two rows, such as Key_Tab or Key_Control, are listed once.
    for (const KeyName& k : kKeyNames)
        if (!keys.contains(k.key))
            keys.append(k.key);
    return keys;
}

} // namespace

X11KeyMap X11KeyMap::read(Display* display)
{
    X11KeyMap map;

    // Named keys first, so that the grabbed key code always reads back as
    // the key it was grabbed for (on AZERTY the "1" key's first keysym is
    // "&", yet it is the key that types 1).
    for (Qt::Key key : namedKeys()) {
        // The code is 0 when no key of the layout has the keysym; the key then stays out of the
        // map and keycodeFor() answers 0.
        const KeyCode code = XKeysymToKeycode(display, keysymForKey(key));
        if (code != 0)
            map.setKey(key, code);
    }
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    // Codes not claimed above are named by their unshifted keysym, for arriving events only: the
    // right Shift reads as Key_Shift while keycodeFor() still gives the left one. The counter is
    // an int because a KeyCode has 8 bits and would wrap at a maxCode of 255.
    for (int code = minCode; code <= maxCode; ++code) {
        if (map.m_keys.contains(unsigned(code)))
            continue;
        const Qt::Key key = keyForKeysym(XkbKeycodeToKeysym(display, KeyCode(code), 0, 0));
        if (key != Qt::Key_unknown)
            map.m_keys.insert(unsigned(code), key);
    }

    unsigned alt = 0, super = 0, numLock = 0;
    if (XModifierKeymap* mods = XGetModifierMapping(display)) {
        // The map is one flat array with max_keypermod slots for each modifier: with 4 slots, Mod1
        // (index 3) starts at slot 12. Unused slots hold 0.
        for (int index = 0; index < ModifierCount; ++index) {
            std::vector<unsigned> codes;
            for (int i = 0; i < mods->max_keypermod; ++i) {
                const KeyCode code = mods->modifiermap[index * mods->max_keypermod + i];
                if (code == 0)
                    continue;
                codes.push_back(code);
                // The shifted level counts too, as layouts often put Meta on a shifted Alt key.
                for (int level = 0; level < 2; ++level) {
                    const KeySym sym = XkbKeycodeToKeysym(display, code, 0, level);
                    // The index is also the bit's position: Num Lock on Mod2 (index 4) gives 1 <<
                    // 4 = 16, which is Mod2Mask.
                    if (sym == XK_Num_Lock)
                        numLock |= 1u << index;
                    else if (sym == XK_Alt_L || sym == XK_Alt_R || sym == XK_Meta_L || sym == XK_Meta_R)
                        alt |= 1u << index;
                    else if (sym == XK_Super_L || sym == XK_Super_R)
                        super |= 1u << index;
                }
            }
            map.setModifierKeys(index, std::move(codes));
        }
        XFreeModifiermap(mods);
    }
    // Shift, Lock and Control are fixed bits; only Mod1..Mod5 are looked up.
    const unsigned fixed = ShiftMask | LockMask | ControlMask;
    // An Alt key found on both Control (4) and Mod1 (8) gives 12, of which 8 is kept; otherwise a
    // plain Ctrl press would read as Alt as well.
    map.setMasks(alt & ~fixed, super & ~fixed, numLock & ~fixed);
    return map;
}

// Each direction keeps its first entry. After setKey(Key_7, 16) and setKey(Key_Slash, 16) both
// keys have code 16, but 16 reads back as Key_7.
void X11KeyMap::setKey(Qt::Key key, unsigned keycode)
{
    if (!m_keycodes.contains(key))
        m_keycodes.insert(key, keycode);
    if (!m_keys.contains(keycode))
        m_keys.insert(keycode, key);
}

void X11KeyMap::setMasks(unsigned alt, unsigned super, unsigned numLock)
{
    m_altMask = alt;
    m_superMask = super;
    m_numLockMask = numLock;
}

std::optional<unsigned> X11KeyMap::maskFor(Qt::KeyboardModifiers modifiers) const
{
    unsigned mask = 0;
    // Strikes each modifier off as it is handled, and fails only when one that was asked for has
    // no bit. With Alt on Mod1, Ctrl+Alt gives 4 | 8 = 12.
    const auto take = [&](Qt::KeyboardModifier m, unsigned bits) {
        if (!modifiers.testFlag(m))
            return true;
        modifiers &= ~m;
        mask |= bits;
        return bits != 0;
    };
    if (!take(Qt::ControlModifier, ControlMask) || !take(Qt::ShiftModifier, ShiftMask)
        || !take(Qt::AltModifier, m_altMask) || !take(Qt::MetaModifier, m_superMask))
        return std::nullopt;
    // Whatever is left, such as KeypadModifier, cannot be expressed as a mask. No modifiers at all
    // is a valid request and gives 0.
    if (modifiers != Qt::NoModifier)
        return std::nullopt;
    return mask;
}

Qt::KeyboardModifiers X11KeyMap::modifiersFor(unsigned state) const
{
    Qt::KeyboardModifiers mods;
    if (state & ControlMask)
        mods |= Qt::ControlModifier;
    if (state & ShiftMask)
        mods |= Qt::ShiftModifier;
    // One matching bit is enough when Alt sits on several, whereas maskFor() sets them all.
    if (m_altMask && (state & m_altMask))
        mods |= Qt::AltModifier;
    if (m_superMask && (state & m_superMask))
        mods |= Qt::MetaModifier;
    return mods;
}

std::vector<unsigned> X11KeyMap::lockVariants() const
{
    // With no Num Lock bit the longer list would name the same two masks twice.
    if (m_numLockMask == 0)
        return {0u, unsigned(LockMask)};
    // With Num Lock on Mod2 these are 0, 2, 16 and 18.
    return {0u, unsigned(LockMask), m_numLockMask, LockMask | m_numLockMask};
}

unsigned X11KeyMap::lockMasks() const { return LockMask | m_numLockMask; }

} // namespace quorvane
