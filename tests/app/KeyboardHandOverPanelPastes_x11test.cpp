// Each paste while a field of the board panel has the keyboard.
#include "KeyboardHandOverPastes.h"
// (Already read by the header above; named here so that the build gives
// this file a unit of its own, away from Xlib's macros.)
#include "KeyboardHandOver.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

class KeyboardHandOverPanelPastes : public PastesHandOverTest {};

// A field of the board panel has the keyboard, taken from the line edit:
// a pick, a tap and a queue step paste into the field; a board key pastes
// nothing and types nothing there, and the keys after it stay in the field.
TEST_F(KeyboardHandOverPanelPastes, APanelFieldGetsThePastesTypedThereAndBoardKeysDoNothing)
{
    openPanel();
    for (const PanelField& field : panelFields()) {
        for (const Paste paste : {Paste::pick, Paste::tap, Paste::boardKey, Paste::queueStep}) {
            const std::string name = std::string(pasteName(paste)) + " in " + field.name;
            ASSERT_TRUE(clearLineEdit());
            xtermGotMeanwhile();
            ASSERT_TRUE(activateLineEdit());
            field.open();
            if (!waitUntil([&] { return panelHasKeyboardIn(field.field()); })) {
                ADD_FAILURE() << name << ": the field did not take the keyboard";
                reportCase(name, "FAILS: the field did not take the keyboard");
                putAway();
                continue;
            }
            prepare(paste);
            perform(paste);
            if (paste == Paste::boardKey) {
                // A key typed after it shows where the keyboard is, and
                // that nothing came before it.
                pressKey(QStringLiteral("k"));
                expectLanding(name, land(QStringLiteral("k"), "k", field.text), Landing{{}, {}, QStringLiteral("k")});
                continue;
            }
            expectLanding(name, land(paste, content(paste).toLatin1(), field.text), Landing{{}, {}, content(paste)});
        }
    }
}

} // namespace
