// Whole numbers read from JSON: exact where Qt kept them exact, and nothing
// for what is no whole number within 64 bits.
#include "platform/JsonWholeNumber.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <gtest/gtest.h>
#include <limits>

using namespace quorvane;

namespace {

std::optional<qint64> readJson(const char* number)
{
    return wholeNumber(QJsonDocument::fromJson(QByteArray("[") + number + "]").array().at(0));
}

TEST(JsonWholeNumberTest, WholeNumbersWithin64BitsOnly)
{
    const struct {
        const char* json;
        std::optional<qint64> expected;
    } cases[] = {
        {"0", 0},
        {"-42", -42},
        {"1e3", 1000},
        {"9007199254740993", 9007199254740993LL}, // past a double's exact range: kept exact
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"1.5", std::nullopt},
        {"9223372036854775808", std::nullopt}, // 2^63
        {"1e300", std::nullopt},
        {"\"7\"", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readJson(c.json), c.expected) << c.json;
    EXPECT_EQ(wholeNumber(std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(wholeNumber(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
}

} // namespace
