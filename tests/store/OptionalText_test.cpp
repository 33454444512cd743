// The item's optional texts (source application, window title) are held in
// the room of a plain string, with the null string standing for none: a
// text that is there but empty must stay there, in memory and on disk.
#include "store/ClipboardItem.h"
#include "store/OptionalText.h"
#include "store/PersistentClipboardItem.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// One table of optional texts drives most of the tests: each case gives a value and what must be
// read back from OptionalText, which is compared with std::optional<QString> throughout. The case
// that matters most is the null QString. It is a text that was given, so it has to be told apart
// from none although null is how none is stored, and it reads back as an empty text. The last test
// sends the same cases through an item's JSON.
struct TextCase {
    const char* label;
    std::optional<QString> given;
    // What std::optional<QString> reads back; a null text is read back as
    // an empty one.
    std::optional<QString> readBack;
};

const TextCase textCases[] = {
    {"none", std::nullopt, std::nullopt},
    {"null text", QString(), QStringLiteral("")},
    {"empty text", QStringLiteral(""), QStringLiteral("")},
    {"text", QStringLiteral("Editor"), QStringLiteral("Editor")},
    {"text beyond Latin-1", QStringLiteral("Notes \u2014 \U0001F44D"), QStringLiteral("Notes \u2014 \U0001F44D")},
};

TEST(OptionalText, ReadsAsTheOptionalItWasGiven)
{
    for (const TextCase& c : textCases) {
        SCOPED_TRACE(c.label);
        const OptionalText text(c.given);
        EXPECT_EQ(bool(text), c.given.has_value());
        EXPECT_EQ(text.has_value(), c.given.has_value());
        EXPECT_EQ(std::optional<QString>(text), c.readBack);
        EXPECT_TRUE(text == c.readBack);
        // The fallback is for none alone: the null and the empty text must both give "" here and
        // not "other".
        EXPECT_EQ(text.value_or(QStringLiteral("other")), c.readBack.value_or(QStringLiteral("other")));
        if (c.given) {
            // A null text has to be turned into an empty one that is not null when it is stored,
            // or it would read as none.
            EXPECT_FALSE(text->isNull());
            EXPECT_EQ(*text, *c.readBack);
            EXPECT_EQ(text.value(), *c.readBack);
        } else {
            EXPECT_THROW(text.value(), std::bad_optional_access);
            EXPECT_TRUE(text == std::nullopt);
        }
    }
}

TEST(OptionalText, ComparesAsOptionalsDo)
{
    for (const TextCase& a : textCases) {
        for (const TextCase& b : textCases) {
            SCOPED_TRACE(std::string(a.label) + " / " + b.label);
            // Of the 25 pairs seven are equal: the five cases with themselves, and the null text
            // with the empty one in both orders. None equals nothing but none.
            EXPECT_EQ(OptionalText(a.given) == OptionalText(b.given), a.readBack == b.readBack);
            EXPECT_EQ(OptionalText(a.given) == b.readBack, a.readBack == b.readBack);
        }
    }
    // A plain QString counts as a text even when null, so none differs from it. The next line
    // holds because Qt treats null and empty strings as equal.
    EXPECT_FALSE(OptionalText() == QString());
    EXPECT_TRUE(OptionalText(QStringLiteral("")) == QString());
}

TEST(OptionalText, ResetAndEmplaceSetNoneAndAText)
{
    OptionalText text(QStringLiteral("Editor"));
    text.reset();
    EXPECT_FALSE(text);
    // Without arguments emplace makes an empty text that is there, unlike reset.
    text.emplace();
    EXPECT_TRUE(text);
    EXPECT_TRUE(text->isEmpty());
    text = std::nullopt;
    EXPECT_FALSE(text);
    text = QStringLiteral("Mail");
    EXPECT_EQ(*text, QStringLiteral("Mail"));
}

TEST(OptionalText, SharesTheTextItWasGiven)
{
    // Building from a pointer and a length copies the characters into a buffer of the string's
    // own, so the check below is not about a literal's static data.
    const QString title(QStringLiteral("Document \u2014 Editor").constData(), 18);
    const OptionalText text(title);
    // Equal addresses mean that the characters are shared through QString's implicit sharing and
    // not copied.
    EXPECT_EQ(text->constData(), title.constData());
}

// Source fields absent, empty or set are written and read back as they were.
TEST(OptionalText, ItemSourceFieldsKeepAbsentAndEmptyApartOnDisk)
{
    for (const TextCase& c : textCases) {
        SCOPED_TRACE(c.label);
        ClipboardItem item = ClipboardItem::makeText(QStringLiteral("copied"));
        item.sourceApp = c.given;
        item.sourceWindowTitle = c.given;
        const QJsonObject json = PersistentClipboardItem::fromItem(item, std::nullopt).toJson(DateStyle::ReferenceSeconds);
        // None leaves the key out of the object, while an empty text writes the key with "". That
        // difference is all that keeps the two apart on disk.
        EXPECT_EQ(json.contains(QStringLiteral("sourceApp")), c.given.has_value());
        EXPECT_EQ(json.contains(QStringLiteral("sourceWindowTitle")), c.given.has_value());
        // Goes through the written bytes and not just the object in memory, so the distinction has
        // to survive serialising and parsing.
        const QJsonObject reread = QJsonDocument::fromJson(QJsonDocument(json).toJson()).object();
        QString error;
        const auto record = PersistentClipboardItem::fromJson(reread, DateStyle::ReferenceSeconds, &error);
        ASSERT_TRUE(record) << error.toStdString();
        const std::optional<ClipboardItem> back = record->toClipboardItem(QString());
        ASSERT_TRUE(back);
        EXPECT_EQ(std::optional<QString>(back->sourceApp), c.readBack);
        EXPECT_EQ(std::optional<QString>(back->sourceWindowTitle), c.readBack);
    }
}

} // namespace
