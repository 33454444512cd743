#pragma once

#include <QString>

namespace quorvane {

// Texts as a reader sees them: equality of canonically equivalent strings
// and lengths in user-perceived characters, so that "é" typed as one code
// point or as "e" plus an accent counts as the same single character.
namespace PerceivedText {

// True when the two texts are canonically equivalent.
bool equal(const QString& a, const QString& b);

// The number of user-perceived characters.
int length(const QString& text);

// The first `count` user-perceived characters (the whole text when it is
// shorter); never splits a character.
QString left(const QString& text, int count);

} // namespace PerceivedText

} // namespace quorvane
