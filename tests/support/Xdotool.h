#pragma once

#include "XvfbServer.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace quorvane::test {

// Runs xdotool on the test's display; a command it refuses fails the test,
// since every later check would read a desktop the test did not make.
inline void xdotool(const QStringList& args)
{
    int rc = -1;
    runTool(QStringLiteral("xdotool"), args, &rc);
    EXPECT_EQ(rc, 0) << qPrintable(args.join(QLatin1Char(' ')));
}

} // namespace quorvane::test
