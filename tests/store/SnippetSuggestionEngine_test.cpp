#include "store/SnippetSuggestionEngine.h"

#include <QList>
#include <gtest/gtest.h>

using namespace quorvane;

TEST(SnippetSuggestionEngineTest, NormalizedKey)
{
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("  hello world.  "), QStringLiteral("hello world")},
        {QStringLiteral("hello world!!"), QStringLiteral("hello world!")},   // only one mark
        {QStringLiteral("hello world ;"), QStringLiteral("hello world")},
        {QStringLiteral("."), QString()},
        {QStringLiteral("caf\u0065\u0301"), QStringLiteral("caf\u00e9")},   // canonical equivalence
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(SnippetSuggestionEngine::normalizedKey(in), out) << in.toStdString();
}
