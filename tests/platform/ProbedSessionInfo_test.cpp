// The session check behind the first run's "Check Again" and its wait for
// access: a refusal is looked at again, a grant is kept.
#include "platform/ProbedSessionInfo.h"

#include <gtest/gtest.h>

using namespace quorvane;

TEST(ProbedSessionInfo, ARefusalIsLookedAtAgainUntilTheSessionServesAndAGrantIsKept)
{
    QList<SessionVerdict> verdicts = {
        {false, QStringLiteral("Quorvane could not connect to the X server.")},
        {false, QStringLiteral("The X server lacks an extension.")},
        {true, QString()},
        {false, QStringLiteral("never asked")},
    };
    int looks = 0;
    ProbedSessionInfo session([&] { return verdicts.at(looks++); });

    EXPECT_FALSE(session.isInputControlGranted());
    EXPECT_EQ(session.explanation(), QStringLiteral("The X server lacks an extension.")) << "the latest look";
    EXPECT_TRUE(session.isInputControlGranted());
    EXPECT_TRUE(session.explanation().isEmpty());
    EXPECT_TRUE(session.isInputControlGranted());
    EXPECT_EQ(looks, 3);
}
