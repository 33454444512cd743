/*
 * Teaches GoogleTest to print QString and StyledRun through PrintTo overloads, which it finds by
 * argument-dependent lookup, so each overload must live in the namespace of its type.
 */
#pragma once

// Readable failure messages for the row previews' values.
#include "ui/StyledText.h"

#include <QString>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace quorvane {

inline void PrintTo(const StyledRun& run, std::ostream* os)
{
    *os << "{\"" << run.text.toStdString() << "\" font " << int(run.font) << " colour " << int(run.color);
    // The background is optional, so it is printed only when set.
    if (run.background)
        *os << " on " << int(*run.background);
    *os << '}';
}

} // namespace quorvane
