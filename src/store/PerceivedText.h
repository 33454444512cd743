#pragma once

#include <QString>

namespace quorvane {

// Texts as a reader sees them: equality of canonically equivalent strings
// and lengths in user-perceived characters, so that "é" typed as one code
// point or as "e" plus an accent counts as the same single character.
namespace PerceivedText {

// True when the two texts are canonically equivalent.
bool equal(const QString& a, const QString& b);

// The canonical form of a text (Unicode NFC), in which canonically
// equivalent texts are equal; a text in that form already is returned
// itself, shared.
QString canonical(const QString& text);

// The code units put into a normal form so far, on every thread: a long
// text read again shows here.
quint64 normalizedUnits();

// The number of user-perceived characters.
int length(const QString& text);

// The first `count` user-perceived characters (the whole text when it is
// shorter); never splits a character. Reads only the start of the text
// (maxUnitsPerCharacter code units per character asked for), so its cost
// follows `count`, not the text's length.
QString left(const QString& text, int count);
// The number of code units left() keeps.
qsizetype leftSize(const QString& text, int count);

// True when the text holds more than `count` user-perceived characters;
// reads only as much of its start as left() does.
bool longerThan(const QString& text, int count);

// The code units one character of real text may take: the longest emoji
// sequences take about a dozen. Only crafted runs of marks take more, and
// are then cut sooner.
inline constexpr qsizetype maxUnitsPerCharacter = 32;

} // namespace PerceivedText

} // namespace quorvane
