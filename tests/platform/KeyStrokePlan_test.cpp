// How a stroke is typed over the keys the user holds.
#include "platform/x11/KeyStrokePlan.h"
#include "platform/x11/LiftedKeysWatch.h"
#include "platform/x11/X11KeyMap.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Key codes of the usual US layout on an evdev keyboard.
enum Code : unsigned {
    ShiftL = 50, ShiftR = 62, Caps = 66, CtrlL = 37, CtrlR = 105, AltL = 64, NumLock = 77,
    SuperL = 133, AltGr = 92, V = 55, Three = 12,
};
constexpr unsigned Shift = 1 << 0, Control = 1 << 2, Mod1 = 1 << 3, Mod2 = 1 << 4, Mod4 = 1 << 6;

X11KeyMap usLayout()
{
    X11KeyMap map;
    map.setModifierKeys(0, {ShiftL, ShiftR});
    map.setModifierKeys(1, {Caps});
    map.setModifierKeys(2, {CtrlL, CtrlR});
    map.setModifierKeys(3, {AltL});
    map.setModifierKeys(4, {NumLock});
    map.setModifierKeys(6, {SuperL});
    map.setModifierKeys(7, {AltGr});
    map.setMasks(Mod1, Mod4, Mod2);
    map.setKey(Qt::Key_V, V);
    return map;
}

KeysDown keys(std::initializer_list<unsigned> codes)
{
    KeysDown down;
    for (unsigned c : codes)
        down.set(c);
    return down;
}

} // namespace

TEST(KeyStrokePlan, LiftsWhatWouldSpoilTheStrokeAndPutsBackTheUsersModifiers)
{
    const struct {
        const char* name;
        unsigned mask;
        KeysDown down;
        KeysDown chordKeys;
        KeyStrokePlan expected;
    } cases[] = {
        {"nothing held", Control, {}, {}, {{}, {CtrlL}, V, {}}},
        {"left Ctrl held: the stroke brings the right one of its own", Control, keys({CtrlL}), {}, {{}, {CtrlR}, V, {}}},
        {"right Ctrl held: the left one", Control, keys({CtrlR}), {}, {{}, {CtrlL}, V, {}}},
        {"both Ctrls held are used as they are", Control, keys({CtrlL, CtrlR}), {}, {{}, {}, V, {}}},
        {"Shift lifted for Ctrl+V", Control, keys({ShiftL}), {}, {{ShiftL}, {CtrlL}, V, {ShiftL}}},
        {"held Ctrl+Shift+V: V lifted, not put back; Shift and Ctrl of its own", Control | Shift,
         keys({CtrlL, ShiftR, V}), keys({V}), {{V}, {ShiftL, CtrlR}, V, {}}},
        {"Shift pressed for Ctrl+Shift+V", Control | Shift, keys({CtrlL}), {}, {{}, {ShiftL, CtrlR}, V, {}}},
        {"board chord: its key lifted, Super and Alt lifted and put back", Control, keys({SuperL, AltL, Three}),
         keys({SuperL, AltL, Three}), {{Three, AltL, SuperL}, {CtrlL}, V, {AltL, SuperL}}},
        {"a held key of no chord is left alone", Control, keys({Three}), {}, {{}, {CtrlL}, V, {}}},
        {"AltGr lifted: it changes what a key types", Control, keys({AltGr}), {}, {{AltGr}, {CtrlL}, V, {AltGr}}},
        {"locks are not touched", Control, keys({Caps, NumLock}), {}, {{}, {CtrlL}, V, {}}},
    };
    const X11KeyMap map = usLayout();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<KeyStrokePlan> plan = KeyStrokePlan::make(map, V, c.mask, c.down, c.chordKeys);
        ASSERT_TRUE(plan.has_value());
        EXPECT_EQ(plan->lift, c.expected.lift);
        EXPECT_EQ(plan->press, c.expected.press);
        EXPECT_EQ(plan->keycode, c.expected.keycode);
        EXPECT_EQ(plan->restore, c.expected.restore);
    }
}

TEST(KeyStrokePlan, ModifierWithoutAKeyCannotBeTyped)
{
    const X11KeyMap map = usLayout();
    EXPECT_FALSE(KeyStrokePlan::make(map, V, 1 << 5, {}).has_value()); // Mod3 has no key here
    EXPECT_FALSE(KeyStrokePlan::make(map, V, 1 << 9, {}).has_value());
}

TEST(X11KeyMap, TranslatesModifiersBothWaysWithoutTheLocks)
{
    const X11KeyMap map = usLayout();
    EXPECT_EQ(map.maskFor(Qt::ControlModifier | Qt::AltModifier), std::optional<unsigned>(Control | Mod1));
    EXPECT_EQ(map.maskFor(Qt::MetaModifier | Qt::ShiftModifier), std::optional<unsigned>(Mod4 | Shift));
    EXPECT_FALSE(map.maskFor(Qt::KeypadModifier).has_value());
    EXPECT_EQ(map.modifiersFor(Control | Mod2 | (1 << 1) | Mod4), Qt::ControlModifier | Qt::MetaModifier);

    X11KeyMap noSuper;
    noSuper.setMasks(Mod1, 0, 0);
    EXPECT_FALSE(noSuper.maskFor(Qt::MetaModifier).has_value());
    EXPECT_EQ(noSuper.lockVariants(), (std::vector<unsigned>{0, 1 << 1}));
    EXPECT_EQ(map.lockVariants(), (std::vector<unsigned>{0, 1 << 1, Mod2, (1 << 1) | Mod2}));
}

// The raw events of one key held by the user around a stroke that lifted it
// (request 101) and pressed it again (request 110), planned at request 100.
// A release of a key already up, and a press of a key already down, are
// reported or dropped as the server does: releases always, presses only
// when they take.
TEST(LiftedKeysWatch, KeyLetGoOfBeforeWePressedItAgainIsTheOnlyOneLeftToLetGo)
{
    struct Event {
        bool press;
        unsigned long serial;
    };
    const Event ourLift{false, 101}, ourPress{true, 110};
    const struct {
        const char* name;
        std::vector<Event> events;
        bool letGo;
    } cases[] = {
        {"held throughout", {ourLift, ourPress}, false},
        {"let go of while lifted", {ourLift, {false, 105}, ourPress}, true},
        {"let go of just before the lift", {{false, 100}, ourLift, ourPress}, true},
        {"let go of after our press", {ourLift, ourPress, {false, 111}}, false},
        {"let go of and pressed again while lifted", {ourLift, {false, 103}, {true, 106}}, false},
        {"let go of, pressed and let go of again while lifted", {ourLift, {false, 103}, {true, 104}, {false, 106}, ourPress},
         true},
        {"let go of while lifted, pressed and let go of again after", {ourLift, {false, 105}, ourPress, {false, 112}},
         false},
        {"an earlier release of the same key", {{false, 90}, {true, 95}, ourLift, ourPress}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LiftedKeysWatch watch(100);
        watch.pressedAgain(SuperL, 110);
        for (const Event& e : c.events)
            watch.note(SuperL, e.press, e.serial);
        // Another key's events count for nothing.
        watch.note(AltL, false, 105);
        watch.note(AltL, false, 106);
        EXPECT_EQ(watch.keysLetGo(), c.letGo ? std::vector<unsigned>{SuperL} : std::vector<unsigned>{});
    }
}

// Each key pressed again has its own moment: a release of the second that
// comes as the first is pressed again is still one while it is lifted.
TEST(LiftedKeysWatch, EachKeyIsJudgedByItsOwnPress)
{
    LiftedKeysWatch watch(100);
    watch.pressedAgain(SuperL, 110);
    watch.pressedAgain(AltL, 111);
    for (unsigned code : {SuperL, AltL})
        watch.note(code, false, 101);
    watch.note(SuperL, true, 110);
    watch.note(AltL, false, 110);
    watch.note(AltL, true, 111);
    EXPECT_EQ(watch.keysLetGo(), std::vector<unsigned>{AltL});
}
