#include "store/SharedText.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// A text in storage of its own, as texts read from a file or the clipboard are.
QString heapText(const QString& text)
{
    return QString(text.constData(), text.size());
}

TEST(SharedTextTest, APartReadsTheCharactersItWasCutFrom)
{
    const QString sentence = heapText(QStringLiteral("  the quick brown fox \u00E9\U0001F44D  "));
    const QString large = heapText(QString(400, QLatin1Char('x')) + QStringLiteral("tail"));
    const struct {
        const char* label;
        QString text;
        qsizetype from;
        qsizetype length;
    } cases[] = {
        {"whole", sentence, 0, sentence.size()},
        {"start", sentence, 0, 11},
        {"middle", sentence, 2, sentence.size() - 4},
        {"end", sentence, 6, sentence.size() - 6},
        {"nothing", sentence, 3, 0},
        {"short part of a long text", large, 396, 8},
        {"literal", QStringLiteral("  literal text  "), 2, 12},
        {"null", QString(), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString part = sharedPart(c.text, c.from, c.length);
        EXPECT_EQ(part, c.text.sliced(c.from, c.length));
        EXPECT_EQ(part.size(), c.length);
    }
}

TEST(SharedTextTest, APartAndItsTextChangeApart)
{
    const QString source = QStringLiteral("  hello shared world  ");
    QString text = heapText(source);
    QString part = sharedPart(text, 2, 18);
    ASSERT_EQ(part, QStringLiteral("hello shared world"));

    // A change of either one leaves the other as it was.
    text[2] = QLatin1Char('J');
    text.append(QStringLiteral("more"));
    EXPECT_EQ(part, QStringLiteral("hello shared world"));
    part.append(QLatin1Char('!'));
    part.prepend(QLatin1Char('>'));
    EXPECT_EQ(part, QStringLiteral(">hello shared world!"));
    EXPECT_EQ(text, QStringLiteral("  Jello shared world  more"));

    // A part outlives its text, and may then grow in place at either end.
    text = heapText(source);
    QString alone = sharedPart(text, 2, 5);
    text = QString();
    EXPECT_EQ(alone, QStringLiteral("hello"));
    alone.append(QStringLiteral(" again"));
    alone.prepend(QStringLiteral("oh, "));
    EXPECT_EQ(alone, QStringLiteral("oh, hello again"));

    // Copies of a part are parts of the same text, and as independent.
    text = heapText(source);
    const QString first = sharedPart(text, 2, 5);
    QString second = first;
    second[0] = QLatin1Char('y');
    EXPECT_EQ(first, QStringLiteral("hello"));
    EXPECT_EQ(second, QStringLiteral("yello"));
    EXPECT_EQ(text, source);
}

} // namespace
