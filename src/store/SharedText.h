#pragma once

#include <QString>

namespace quorvane {

// The characters of `text` from `from` on, `length` of them, as a string
// that shares the text's storage rather than copying it: a display form
// that is a run of its source (a trimmed start) then costs no memory of
// its own. A part much shorter than its text is copied instead, so that a
// part kept after its text is gone never holds on to much more than
// itself. Like any string, the part is copied when it is changed; unlike
// most, its characters may not be followed by a '\0' (see utf16()).
QString sharedPart(const QString& text, qsizetype from, qsizetype length);

} // namespace quorvane
