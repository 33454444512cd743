/*
 * Checks the text functions behind the picker's tools: rewriting, finding addresses, links, dates
 * and phone numbers, and the title that counts words and characters. They take a text and return a
 * result without shared state, so nearly every test is a table of inputs and exact results run
 * through one loop. The case's name is put into the trace, so a failure tells which row it was.
 */
#include "picker/actions/TextTools.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// The rules share one signature, so a plain function pointer lets a single loop run them all.
struct Rewrite {
    const char* name;
    QString (*rule)(const QString&);
    QString input;
    QString expected;
};

} // namespace

// Case changes may alter the length: the six letters with a sharp s become the seven of STRASSE.
// In titles the digraph takes its own title form rather than its capital, and letters after an
// emoji are not a word's start, so AB there becomes ab.
TEST(TextTools, RewritesGiveExactlyTheTextTheUserGets)
{
    // Joining turns a break with the spaces around it into one space, but leaves tabs and a lone
    // CR. Cleaning shortens runs inside a line and drops those at its end, keeps the indentation
    // of later lines, and cuts four breaks in a row down to two, which is one empty line.
    const QList<Rewrite> cases = {
        {"upper", TextTools::uppercased, "gOOD mORNING", "GOOD MORNING"},
        {"upper sharp s", TextTools::uppercased, QStringLiteral("Stra\u00DFe"), "STRASSE"},
        {"upper already upper", TextTools::uppercased, "LOUD", "LOUD"},
        {"lower", TextTools::lowercased, "gOOD mORNING", "good morning"},
        {"lower dotted capital I is not Turkish", TextTools::lowercased, "ISTANBUL", "istanbul"},
        {"title", TextTools::titleCased, "gOOD mORNING", "Good Morning"},
        {"title keeps blanks and line breaks", TextTools::titleCased, "one  two\nthree\tfour", "One  Two\nThree\tFour"},
        {"title apostrophe inside a word", TextTools::titleCased, "don't STOP", "Don't Stop"},
        {"title beyond ASCII", TextTools::titleCased, "\u00e9COLE \u01c6UNGLA \u00dfTRASSE \U0001F600AB \u03a3\u039f\u03a6\u0399\u0391",
         "\u00c9cole \u01c5ungla Sstrasse \U0001F600ab \u03a3\u03bf\u03c6\u03b9\u03b1"},
        {"join CRLF and LF", TextTools::withoutLineBreaks, "one\r\ntwo\nthree", "one two three"},
        {"join collapses spaces", TextTools::withoutLineBreaks, "a \n b", "a b"},
        {"join keeps tabs", TextTools::withoutLineBreaks, "a\tb\nc", "a\tb c"},
        {"join keeps a lone CR", TextTools::withoutLineBreaks, "a\rb\nc", "a\rb c"},
        {"join of blanks is empty", TextTools::withoutLineBreaks, "\n  \n\n ", ""},
        {"clean inner and trailing runs", TextTools::cleanedUpText, "Good    morning   ", "Good morning"},
        {"clean keeps inner indentation", TextTools::cleanedUpText, "first\n    indented    code  \nlast",
         "first\n    indented code\nlast"},
        {"clean trims the first line's indentation", TextTools::cleanedUpText, "    leading", "leading"},
        {"clean keeps one empty line", TextTools::cleanedUpText, "a\n\n\n\nb", "a\n\nb"},
        {"clean leaves paragraphs alone", TextTools::cleanedUpText, "a\n\nb", "a\n\nb"},
        {"clean trailing tabs go", TextTools::cleanedUpText, "a\t \nb", "a\nb"},
    };
    for (const Rewrite& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rule(c.input), c.expected);
    }
}

// The lists are compared whole, so an extra match, a missing one, a repeat or a wrong order each
// fails.
TEST(TextTools, ExtractionFindsEachKindOnceInOrder)
{
    struct Case {
        const char* name;
        ExtractKind kind;
        QString text;
        QStringList expected;
    };
    // A link loses the comma, bracket or full stop of the sentence around it but keeps parentheses
    // of its own, and one starting with www gets http in front. A phone number must not take
    // digits from a date or time beside it: after 2025-03-14 only 555 123 4567 is found. Six
    // digits, as in 123 456, are too few.
    const QList<Case> cases = {
        {"emails: same letters once, other case kept", ExtractKind::emails,
         "Write ann@example.com, then ann@example.com again, or Ann@Example.com.",
         {"ann@example.com", "Ann@Example.com"}},
        {"links never include addresses", ExtractKind::links, "mail me: bob@example.org", {}},
        {"links in order, once, without sentence punctuation", ExtractKind::links,
         "See https://example.com/a, and (www.qt.io) or https://example.com/a.",
         {"https://example.com/a", "http://www.qt.io"}},
        {"links keep their own parentheses", ExtractKind::links, "https://en.wikipedia.org/wiki/Qt_(software)",
         {"https://en.wikipedia.org/wiki/Qt_(software)"}},
        {"dates as written", ExtractKind::dates,
         "Due 2025-03-14, moved to March 21, 2025, then 4 April; review next Monday or tomorrow at 3pm.",
         {"2025-03-14", "March 21, 2025", "4 April", "next Monday", "tomorrow at 3pm"}},
        {"numeric dates", ExtractKind::dates, "on 12/05/2024 and 3.4.25", {"12/05/2024", "3.4.25"}},
        {"a month word alone is no date", ExtractKind::dates, "You may go in March", {}},
        {"phones", ExtractKind::phones, "Call +1 (555) 123-4567 or 020 7946 0958; not 2025-03-14 or 12:30.",
         {"+1 (555) 123-4567", "020 7946 0958"}},
        {"short numbers are no phones", ExtractKind::phones, "Room 42, 123 456", {}},
        {"phones between dates", ExtractKind::phones,
         "2025-03-14 call 555 123 4567; 12/05/2024 10:30 then 020 7946 0958 on 2025-03-15 14:00:00",
         {"555 123 4567", "020 7946 0958"}},
        {"empty text", ExtractKind::emails, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextTools::extractedMatches(c.kind, c.text), c.expected);
    }
}

// One is singular and zero is plural. In the last text there are two blanks, four letters, a
// blank, the flag, a line break, a blank, the x and a blank: 2 + 4 + 1 + 1 + 1 + 1 + 1 + 1 = 12
// characters, in three words.
TEST(TextTools, CountTitleCountsWordsAndSeenCharacters)
{
    EXPECT_EQ(TextTools::countTitle(QStringLiteral("a")), QStringLiteral("1 word \u00B7 1 char"));
    EXPECT_EQ(TextTools::countTitle(QString()), QStringLiteral("0 words \u00B7 0 chars"));
    // A flag is two code points and an accent a combining mark: one each.
    EXPECT_EQ(TextTools::countTitle(QStringLiteral("  caf\u0065\u0301 \U0001F1F8\U0001F1EA\n x ")),
              QStringLiteral("3 words \u00B7 12 chars"));
}

// Counted over the start read: "+" only where the rest holds more words or
// more characters, and the characters are the ones read, not code units.
TEST(TextTools, CountTitleOverAStartTellsWhatTheRestAdds)
{
    // One emoji takes two code units, and the bound is given in units: of 60000 emoji, 100000
    // units hold 50000, while 49999 take 99998 and are read whole, so they get no plus.
    const QString emoji = QStringLiteral("\U0001F600");
    const QString flag = QStringLiteral("\U0001F1F8\U0001F1EA");
    struct Case {
        const char* name;
        QString text;
        qsizetype read;
        QString expected;
    };
    // The two signs are set apart from each other: blanks after the part read add characters but
    // no word. A flag takes four units, so a bound of 6 falls inside the second one, which still
    // counts as one whole character with nothing left over. A mark just past the bound belongs to
    // the letter before it; only the x after it earns the plus.
    const Case cases[] = {
        {"ASCII read whole", QStringLiteral("ab cd"), 5, QStringLiteral("2 words \u00B7 5 chars")},
        {"ASCII with a word after", QStringLiteral("ab cd ef"), 6, QStringLiteral("2+ words \u00B7 6+ chars")},
        {"ASCII with blanks after", QStringLiteral("ab cd   "), 6, QStringLiteral("2 words \u00B7 6+ chars")},
        {"emoji counted as characters", emoji.repeated(60000), 100000, QStringLiteral("1 word \u00B7 50000+ chars")},
        {"emoji just under the bound", emoji.repeated(49999), 100000, QStringLiteral("1 word \u00B7 49999 chars")},
        {"emoji just over the bound", emoji.repeated(50001), 100000, QStringLiteral("1 word \u00B7 50000+ chars")},
        {"a flag cut in half", flag + flag, 6, QStringLiteral("1 word \u00B7 2 chars")},
        {"a combining mark past the part read", QStringLiteral("cafe\u0301"), 4, QStringLiteral("1 word \u00B7 4 chars")},
        {"marks and a letter past the part read", QStringLiteral("cafe\u0301\u0302x"), 4,
         QStringLiteral("1 word \u00B7 4+ chars")},
        {"combining marks counted with their letter", QStringLiteral("e\u0301").repeated(60000) + QStringLiteral(" z"),
         100000, QStringLiteral("1+ words \u00B7 50000+ chars")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextTools::countTitle(c.text, c.read), c.expected);
    }
}

TEST(TextTools, ExtractKindsRoundTripTheirRawValues)
{
    // Goes over the list the tools themselves give, so a kind added there without a matching raw
    // value fails here.
    for (const ExtractKind kind : TextTools::extractKinds())
        EXPECT_EQ(TextTools::extractKindFromRaw(TextTools::rawValue(kind)), kind);
    // An unknown raw value gives no kind at all, not a default one; upper and lower case count.
    EXPECT_FALSE(TextTools::extractKindFromRaw(QStringLiteral("Links")));
}
