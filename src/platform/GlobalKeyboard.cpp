/*
 * Small stateless helpers for key chords: the chord behind each paste stroke, a chord's readable
 * name, and the test for modifier and lock keys.
 */
#include "platform/GlobalKeyboard.h"

#include <QKeySequence>

namespace quorvane {

KeyChord chordFor(PasteStroke stroke)
{
    switch (stroke) {
    case PasteStroke::CtrlShiftV:
        return Qt::CTRL | Qt::SHIFT | Qt::Key_V;
    case PasteStroke::ShiftInsert:
        return Qt::SHIFT | Qt::Key_Insert;
    case PasteStroke::CtrlV:
        // Shares the return below the switch, so Ctrl+V is also the fallback for an unlisted
        // value.
        break;
    }
    return Qt::CTRL | Qt::Key_V;
}

QString chordName(const KeyChord& chord)
{
    // Qt calls the Super key Meta; users know it as Super.
    QString name = QKeySequence(chord).toString(QKeySequence::PortableText);
    // PortableText is not translated, so "Meta+" is sure to match: "Meta+V" becomes "Super+V".
    name.replace(QLatin1String("Meta+"), QLatin1String("Super+"));
    return name;
}

bool isModifierKey(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

} // namespace quorvane
