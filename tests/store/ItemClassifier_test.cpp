// The rule-based kind of an item: which rule wins, and the edges of the
// link, e-mail, phone and date patterns.
#include "store/ClipboardItem.h"
#include "store/ItemClassifier.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

struct Case {
    const char* text;
    std::optional<ItemCategory> expected;
};

std::optional<ItemCategory> classifyText(const QString& text, bool isCode = false)
{
    ClipboardItem item = ClipboardItem::makeText(text);
    item.isCode = isCode;
    return ItemClassifier::classify(item);
}

} // namespace

TEST(ItemClassifierTest, TextsByTheFirstRuleThatHolds)
{
    using C = ItemCategory;
    const Case cases[] = {
        {"   \n\t ", std::nullopt},
        {"Meeting moved to Thursday", std::nullopt},
        // Links: music services first, then any web link at the start.
        {"https://open.spotify.com/track/4uLU6hMCjMI75M1A2tKUQC", C::music},
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ", C::music},
        {"https://youtu.be/dQw4w9WgXcQ", C::music},
        {"https://SOUNDCLOUD.COM/artist/track", C::music},
        {"HTTPS://example.org", std::nullopt}, // the scheme is matched as written
        {"https://example.org/?next=music.apple.com/album", C::music},
        {"open.spotify.com/track/4uLU6hMCjMI75M1A2tKUQC", std::nullopt},
        {"https://www.youtube.com/channel/UC123", C::url},
        {"https://example.org/docs and some words after it", C::url},
        {"see https://example.org", std::nullopt},
        // E-mail at the start, followed by a blank or the end.
        {"someone@example.org", C::email},
        {"someone@example.org wrote this", C::email},
        {"someone@example.o", std::nullopt},
        // Phone numbers: 7 to 15 digits of the allowed punctuation, no letters.
        {"+49 30-1234 5678", C::phone},
        {"(030) 123.45/67", C::phone},
        {"123456", std::nullopt},
        {"1234567890123456", std::nullopt},
        {"+49 30 1234 5678 ext 12", std::nullopt},
        {"\u0661\u0662\u0663\u0664\u0665\u0666\u0667", C::phone}, // Arabic-Indic digits
        // Dates and clock times, alone or starting a text.
        {"2025-03-01", C::date}, // not a phone number, for all its digits
        {"01.02.2025", C::date},
        {"2025-03-01T09:30", C::date},
        {"2025-03-01 09:30:15", C::date},
        {"2025-03-01 release of the new version", C::date},
        {"1.2.2025", C::date},
        {"1.10.100", C::date}, // a version string looks like a date
        {"9:30", C::date},
        {"09:30:15pm", C::date},
        {"9:30 AM", C::date},
        {"9:3", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(classifyText(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(ItemClassifierTest, PicturesFilesAndCodeComeFirst)
{
    ClipboardItem picture = ClipboardItem::makeText(QStringLiteral("https://example.org"));
    picture.isImage = true;
    EXPECT_EQ(ItemClassifier::classify(picture), ItemCategory::image);
    ClipboardItem file = ClipboardItem::makeText(QStringLiteral("someone@example.org"));
    file.isFile = true;
    EXPECT_EQ(ItemClassifier::classify(file), ItemCategory::file);
    EXPECT_EQ(classifyText(QStringLiteral("https://example.org"), true), ItemCategory::code);
    EXPECT_EQ(classifyText(QStringLiteral("  \n"), true), std::nullopt) << "blank code is nothing";
}
