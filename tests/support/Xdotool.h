#pragma once

#include "TestEnvironment.h"
#include "XvfbServer.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cstdio>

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

// Asks the window manager to give `window` the keyboard and waits until
// `has` says it came. Not asked when it has it: a request still in flight
// when this returns would take the keyboard back, late, from whatever the
// test opens next. A loaded manager may drop a request that crosses one of
// our windows going away, so one unanswered for a while is asked again.
template <typename Has>
bool giveWindowTheKeyboard(quint64 window, Has has)
{
    if (has())
        return true;
    constexpr int askedAgainAfterMs = 10000;
    for (int waited = 0; waited < patienceMs; waited += askedAgainAfterMs) {
        runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(window)});
        if (waitUntil(has, askedAgainAfterMs))
            return true;
    }
    std::fprintf(stderr, "set-up: window %llu did not take the keyboard\n", static_cast<unsigned long long>(window));
    return false;
}

} // namespace quorvane::test
