/*
 * Decides which modifiers count in a chord and maps the board keys both ways: boardChords() lists
 * the chords, boardItemIndex() turns a pressed one back into its item. Both follow the order 1-9,
 * 0, A-Z, so change them together.
 */
#include "app/KeyboardChords.h"

namespace quorvane {

namespace {

constexpr Qt::KeyboardModifiers kHeldModifiers =
    Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

Qt::KeyboardModifiers KeyboardChords::held(const KeyEvent& event) { return event.modifiers & kHeldModifiers; }

bool KeyboardChords::isPlainCtrl(const KeyEvent& event) { return held(event) == Qt::ControlModifier; }

QList<KeyChord> KeyboardChords::boardChords()
{
    QList<KeyChord> chords;
    for (int key = Qt::Key_1; key <= Qt::Key_9; ++key)
        chords.append(Qt::META | Qt::ALT | Qt::Key(key));
    // Key_0 sorts before Key_1 in Qt, so it is added separately to stay tenth.
    chords.append(Qt::META | Qt::ALT | Qt::Key_0);
    for (int key = Qt::Key_A; key <= Qt::Key_Z; ++key)
        chords.append(Qt::META | Qt::ALT | Qt::Key(key));
    return chords;
}

std::optional<int> KeyboardChords::boardItemIndex(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // An exact match: Super+Alt+Shift+1 gives no item.
    if ((modifiers & kHeldModifiers) != (Qt::MetaModifier | Qt::AltModifier))
        return std::nullopt;
    if (key >= Qt::Key_1 && key <= Qt::Key_9)
        return key - Qt::Key_1;
    if (key == Qt::Key_0)
        return 9;
    // Letters follow the ten digits: C gives 10 + 2 = 12, Z gives 35.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 10 + (key - Qt::Key_A);
    return std::nullopt;
}

QString KeyboardChords::shortcutTakenMessage(const KeyChord& chord)
{
    return QStringLiteral("%1 is taken by another program, so holding it cannot open Quorvane. "
                          "Quit the program that uses %1 as a global shortcut, then try again.")
        .arg(chordName(chord));
}

} // namespace quorvane
