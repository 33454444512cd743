// Helper programs run with a deadline: one that hangs is killed and says
// so, one that answers in time gives its output as it was.
#include "TestEnvironment.h"
#include "platform/process/QtProcessRunner.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

#include <optional>

using namespace quorvane;

namespace {

std::optional<ProcessResult> runToEnd(QtProcessRunner& runner, const QString& program, const QStringList& arguments,
                                      int timeoutMs)
{
    std::optional<ProcessResult> result;
    runner.run(QStandardPaths::findExecutable(program), arguments, {}, timeoutMs,
               [&](const ProcessResult& r) { result = r; });
    test::waitUntil([&] { return result.has_value(); });
    return result;
}

} // namespace

TEST(QtProcessRunner, AProgramThatHangsIsKilledAtItsDeadline)
{
    QtProcessRunner runner;
    // Far longer than any test runs: only the deadline can end it. The
    // deadline leaves a loaded machine time to start the program: one that
    // ran out first would report, rightly, that it never started.
    const std::optional<ProcessResult> result = runToEnd(runner, QStringLiteral("sleep"), {QStringLiteral("3600")}, 2000);
    ASSERT_TRUE(result.has_value()) << "a hanging program holds its caller";
    EXPECT_TRUE(result->started);
    EXPECT_TRUE(result->timedOut);
}

TEST(QtProcessRunner, AProgramThatAnswersInTimeKeepsItsOutput)
{
    QtProcessRunner runner;
    const std::optional<ProcessResult> result =
        runToEnd(runner, QStringLiteral("echo"), {QStringLiteral("eng-spa")}, 600000);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->timedOut);
    EXPECT_EQ(result->exitCode, 0);
    EXPECT_EQ(result->standardOutput, QByteArray("eng-spa\n"));
}
