#pragma once

#include "XvfbServer.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace quorvane::test {

// How long a hand holds a chord down.
constexpr int kChordHeldMs = 50;

inline QString xdotoolSeconds(int ms) { return QString::number(ms / 1000.0, 'f', 3); }

// xdotool's words for a chord held as a hand holds it.
inline QStringList chord(const QString& keys, int heldMs = kChordHeldMs)
{
    return {QStringLiteral("keydown"), keys, QStringLiteral("sleep"), xdotoolSeconds(heldMs), QStringLiteral("keyup"), keys};
}

inline QStringList pause(int ms) { return {QStringLiteral("sleep"), xdotoolSeconds(ms)}; }

// Runs xdotool on the test's display; a command it refuses fails the test,
// since every later check would read a desktop the test did not make.
inline void xdotool(const QStringList& args)
{
    int rc = -1;
    runTool(QStringLiteral("xdotool"), args, &rc);
    EXPECT_EQ(rc, 0) << qPrintable(args.join(QLatin1Char(' ')));
}

} // namespace quorvane::test
