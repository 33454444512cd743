// Links, e-mail addresses, phone numbers and dates: an item's label and the
// Extract finders read the same detector, so a text labelled one of these
// kinds yields it when extracted, and digits taken for a date are never also
// a phone number.
#include "store/ClipboardItem.h"
#include "store/ItemClassifier.h"
#include "store/TextDetector.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

struct Case {
    const char* text;
    std::optional<ItemCategory> label;
    QStringList links{};
    QStringList emails{};
    QStringList phones{};
    QStringList dates{};
};

} // namespace

TEST(TextDetectorTest, TheLabelAndEveryFinderAgree)
{
    using C = ItemCategory;
    const Case cases[] = {
        // Forms the label knew and the finders missed or cut short.
        {.text = "9:30", .label = C::date, .dates = {"9:30"}},
        {.text = "09:30:15pm", .label = C::date, .dates = {"09:30:15pm"}},
        {.text = "9:30 AM", .label = C::date, .dates = {"9:30 AM"}},
        {.text = "2025-03-01T09:30", .label = C::date, .dates = {"2025-03-01T09:30"}},
        {.text = "2025-03-01 09:30:15", .label = C::date, .dates = {"2025-03-01 09:30:15"}},
        {.text = "1-2-2025", .label = C::date, .dates = {"1-2-2025"}},
        {.text = "1.10.100", .label = C::date, .dates = {"1.10.100"}},
        {.text = "\u0661\u0662:\u0663\u0660", .label = C::date, .dates = {"\u0661\u0662:\u0663\u0660"}},
        {.text = "(030) 123.45/67", .label = C::phone, .phones = {"(030) 123.45/67"}},
        {.text = "\u0661\u0662\u0663\u0664\u0665\u0666\u0667", .label = C::phone,
         .phones = {"\u0661\u0662\u0663\u0664\u0665\u0666\u0667"}},
        {.text = " 1 2 3 4 5 6 7\n", .label = C::phone, .phones = {"1 2 3 4 5 6 7"}},
        {.text = "+4930123456", .label = C::phone, .phones = {"+4930123456"}},
        // Digits the label calls a date were found as a phone number too.
        {.text = "12-05-2024", .label = C::date, .dates = {"12-05-2024"}},
        {.text = "12/05/2024", .label = C::date, .dates = {"12/05/2024"}},
        {.text = "2025-03-01", .label = C::date, .dates = {"2025-03-01"}},
        // Forms both already knew.
        {.text = "+49 30-1234 5678", .label = C::phone, .phones = {"+49 30-1234 5678"}},
        {.text = "2025-03-01 release", .label = C::date, .dates = {"2025-03-01"}},
        {.text = "someone@example.org wrote this", .label = C::email, .emails = {"someone@example.org"}},
        {.text = "https://example.org/docs and more", .label = C::url, .links = {"https://example.org/docs"}},
        {.text = "https://youtu.be/dQw4w9WgXcQ", .label = C::music, .links = {"https://youtu.be/dQw4w9WgXcQ"}},
        // Found inside a text that carries no label.
        {.text = "call (030) 123.45/67 on 12-05-2024 at 9:30 AM", .label = std::nullopt,
         .phones = {"(030) 123.45/67"}, .dates = {"12-05-2024 at 9:30 AM"}},
        {.text = "1234567890123456", .label = std::nullopt},
        {.text = "Room 42, 123 456", .label = std::nullopt},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ItemClassifier::classify(ClipboardItem::makeText(text)), c.label);
        EXPECT_EQ(TextDetector::links(text), c.links);
        EXPECT_EQ(TextDetector::emails(text), c.emails);
        EXPECT_EQ(TextDetector::phones(text), c.phones);
        EXPECT_EQ(TextDetector::dates(text), c.dates);
    }
}

// Whoever asks where a link ends (the Extract finders, Open link, the words
// a translation keeps) gets the same answer: the sentence's closing marks
// go, the link's own brackets stay.
TEST(TextDetectorTest, ALinkEndsBeforeTheSentencesPunctuation)
{
    const struct {
        const char* found;
        const char* link;
    } cases[] = {
        {"https://x.org/a", "https://x.org/a"},
        {"https://x.org/a.", "https://x.org/a"},
        {"https://x.org/a?!", "https://x.org/a"},
        {"https://x.org/a;", "https://x.org/a"},
        {"https://x.org/a:", "https://x.org/a"},
        {"https://x.org/a\",", "https://x.org/a"},
        {"https://x.org/a'", "https://x.org/a"},
        {"https://x.org/a\u201D", "https://x.org/a"},
        {"https://x.org/a\u2019.", "https://x.org/a"},
        {"https://x.org/a).", "https://x.org/a"},
        {"https://x.org/a]", "https://x.org/a"},
        {"https://x.org/a_(b)).", "https://x.org/a_(b)"},
        {"https://x.org/list[1]", "https://x.org/list[1]"},
        {"https://x.org/list[1]]\u201D", "https://x.org/list[1]"},
        {"https://x.org/a/", "https://x.org/a/"},
        {"https://x.org/?q=a+b#top", "https://x.org/?q=a+b#top"},
        {".,", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.found);
        const QString found = QString::fromUtf8(c.found);
        EXPECT_EQ(TextDetector::withoutTrailingPunctuation(found), QString::fromUtf8(c.link));
        EXPECT_EQ(TextDetector::lengthWithoutTrailingPunctuation(found), QString::fromUtf8(c.link).size());
    }
    // Found inside prose, in curly quotes.
    EXPECT_EQ(TextDetector::links(QString::fromUtf8("Open \u201Chttps://x.org/a\u201D now")),
              QStringList{QStringLiteral("https://x.org/a")});
}
