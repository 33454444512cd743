/*
 * Checks how LinkTools recognises web links in text and turns them into URLs, entry titles,
 * Markdown and web searches. Most tests run a table of inputs with expected results. Search
 * addresses are checked in both directions, as encoded bytes or length and as the text that a
 * search page would decode from them.
 */
#include "picker/actions/LinkTools.h"
#include "store/TextDetector.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

#include <functional>

using namespace quorvane;

TEST(LinkTools, LinkTextIsOneWholeWebLink)
{
    // An empty link means that the text must not be taken for one.
    struct Case {
        QString text;
        std::optional<QString> link;
    };
    const QList<Case> cases = {
        {"  https://example.com/path?q=1 \n", QStringLiteral("https://example.com/path?q=1")},
        {"http://localhost:8080", QStringLiteral("http://localhost:8080")},
        {"HTTPS://EXAMPLE.COM", std::nullopt},           // the prefixes are exact
        {"https://example.com and more", std::nullopt},  // not one link
        {"see https://example.com", std::nullopt},
        {"ftp://example.com", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const std::optional<QUrl> url = LinkTools::linkText(c.text);
        // Asserted before the values are compared, so an expected link is known to exist when
        // c.link is dereferenced.
        ASSERT_EQ(url.has_value(), c.link.has_value());
        if (url)
            EXPECT_EQ(url->toString(), *c.link);
    }
}

TEST(LinkTools, DetectedLinksKeepOrderAndRepeatsButNotUpperCaseSchemes)
{
    // The first address occurs twice and must be returned twice, in text order. The upper-case
    // scheme at the end is not found, which leaves three links although more were allowed.
    const QString text =
        QStringLiteral("a https://one.example/x then http://two.example and https://one.example/x HTTPS://three.example");
    const QList<QUrl> links = LinkTools::detectedLinks(text, 10);
    ASSERT_EQ(links.size(), 3);
    EXPECT_EQ(links[0], QUrl(QStringLiteral("https://one.example/x")));
    EXPECT_EQ(links[1], QUrl(QStringLiteral("http://two.example")));
    // The limit takes links from the front.
    EXPECT_EQ(links[2], links[0]);
    // The first ones only, when fewer are asked for.
    EXPECT_EQ(LinkTools::detectedLinks(text, 2), links.mid(0, 2));
}

// Every way a link is found for opening drops the punctuation of the
// sentence it was written in, and keeps parentheses the link itself opened.
TEST(LinkTools, EveryFoundLinkLeavesTheSentencesPunctuationOut)
{
    // For "Pie_(food))." the full stop goes first, then the second closing parenthesis, which has
    // no partner inside the link. The one after "food" closes a parenthesis that the link opened,
    // and stays.
    struct Case {
        QString written; // the link as it stands in the text
        QString link;    // what is opened
    };
    const QList<Case> cases = {
        {"https://example.com/a.", "https://example.com/a"},
        {"https://example.com/a)", "https://example.com/a"},
        {"https://example.com/a).", "https://example.com/a"},
        {"https://example.com/a,", "https://example.com/a"},
        {"https://example.com/a!?", "https://example.com/a"},
        {"https://en.example.org/wiki/Pie_(food)", "https://en.example.org/wiki/Pie_(food)"},
        {"https://en.example.org/wiki/Pie_(food)).", "https://en.example.org/wiki/Pie_(food)"},
        {"https://example.com/a.html", "https://example.com/a.html"},
    };
    using Finder = std::function<std::optional<QUrl>(const QString&)>;
    // Three ways to a link run over the same table, so they cannot drift apart in what they trim.
    // The two that search a sentence put "(see " before the link: this opening parenthesis lies
    // outside it and must not count as the partner of a closing one at its end.
    const QList<std::pair<const char*, Finder>> finders = {
        {"a text that is one link", [](const QString& w) { return LinkTools::linkText(w); }},
        {"a link in a sentence",
         [](const QString& w) {
             const QList<QUrl> found = LinkTools::detectedLinks(QStringLiteral("(see ") + w + QStringLiteral(" now"), 5);
             return found.isEmpty() ? std::nullopt : std::optional<QUrl>(found.first());
         }},
        {"the Extract tool's links",
         [](const QString& w) {
             const QStringList found = TextDetector::links(QStringLiteral("(see ") + w + QStringLiteral(" now"));
             return found.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl(found.first()));
         }},
    };
    for (const auto& [what, find] : finders)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(what) + ": " + c.written.toStdString());
            const std::optional<QUrl> url = find(c.written);
            ASSERT_TRUE(url.has_value());
            EXPECT_EQ(url->toString(), c.link);
        }
}

TEST(LinkTools, LongLinksAreShortenedInTheirEntry)
{
    // Exactly 50 characters, the longest title shown whole. One more and it is cut to 47 plus
    // three dots, which is 50 again.
    const QString fifty = QStringLiteral("https://example.com/") + QString(30, u'a');
    ASSERT_EQ(fifty.size(), 50);
    EXPECT_EQ(LinkTools::linkEntryTitle(QUrl(fifty)), fifty);
    const QString fiftyOne = fifty + u'b';
    EXPECT_EQ(LinkTools::linkEntryTitle(QUrl(fiftyOne)), fifty.left(47) + QStringLiteral("..."));
}

TEST(LinkTools, WebSearchSendsTheWholeTextAsOneQueryValue)
{
    struct Case {
        QString text;
        QByteArray query;
    };
    // Characters with a meaning of their own in a query have to be encoded: a bare "&" would end
    // the value and "#" would start the fragment. Blanks at the ends are trimmed, letters beyond
    // ASCII go out as UTF-8 bytes, so "ü" becomes "%C3%BC", and an empty text still gives an
    // address with an empty value.
    const QList<Case> cases = {
        {"AT&T", "AT%26T"},
        {"  two words \n", "two%20words"},
        {"a+b=c?/#", "a%2Bb%3Dc%3F%2F%23"},
        {"", ""},
        {QStringLiteral("gr\u00FC\u00DFe"), "gr%C3%BC%C3%9Fe"},
        {"100% sure", "100%25%20sure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const std::optional<QUrl> url = LinkTools::webSearchUrl(c.text);
        ASSERT_TRUE(url);
        // Compared in encoded form, because a decoded URL would hide whether a character had been
        // escaped.
        EXPECT_EQ(url->toEncoded(), LinkTools::webSearchEndpoint().toUtf8() + "?q=" + c.query);
        EXPECT_EQ(url->scheme(), QStringLiteral("https"));
        // What the search page reads back is the text itself.
        EXPECT_EQ(QUrlQuery(*url).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), c.text.trimmed());
    }
}

// A browser is handed an address it takes: a long text is searched for its
// start, cut after a whole word, and the address never grows past the
// bound, however many bytes each character takes once encoded.
TEST(LinkTools, ALongSearchIsCutAfterTheLastWholeWordThatFits)
{
    // The bound applies to the whole address, so the endpoint and "?q=" use up part of it. The
    // expected cuts below are worked out from what remains and follow along if either changes.
    const qsizetype start = (LinkTools::webSearchEndpoint() + QStringLiteral("?q=")).size();
    const qsizetype room = LinkTools::maxSearchUrlLength - start; // bytes left for the query
    const QString word = QStringLiteral("word");
    struct Case {
        const char* what;
        QString text;
        QString searched; // what the search page reads back
    };
    QString words;
    while (words.size() < 3 * room)
        words += word + u' ';
    const QString fitting = QString(room, u'x');
    const QString oneLongWord = QString(room + 10, u'y');
    const QString accents = QString(room, QChar(0x00E9)); // six bytes each once encoded
    QString emoji;
    for (int i = 0; i < room; ++i)
        emoji += QString::fromUtf8("\U0001F600"); // twelve bytes each, two code units
    // n words take 7n - 3 bytes, four letters each and "%20" between them, so n = (room + 3) / 7
    // fit and have 5n - 1 characters unencoded. With a room of 100 that is 14 words, 95 bytes and
    // 69 characters; a 15th would need 102. For emoji the same room holds 100 / 12 = 8, which are
    // 16 code units.
    const QList<Case> cases = {
        {"a query that fills the room exactly is whole", fitting, fitting},
        // Words of four letters and a blank: "%20" takes three bytes.
        {"words: the last whole word that fits", words,
         words.left(((room + 3) / 7) * 5 - 1)},
        {"one word longer than the room: cut between characters", oneLongWord, oneLongWord.left(room)},
        {"two-byte letters", accents, accents.left(room / 6)},
        {"a character of two code units is never split", emoji, emoji.left(2 * (room / 12))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QUrl> url = LinkTools::webSearchUrl(c.text);
        ASSERT_TRUE(url);
        // The bound is on the encoded bytes, which can be many times the number of characters
        // searched for.
        EXPECT_LE(url->toEncoded().size(), LinkTools::maxSearchUrlLength);
        EXPECT_EQ(QUrlQuery(*url).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), c.searched);
    }
    // A 5 MB text is searched for its start like any other.
    const QString huge = QString(5 * 1024 * 1024, u'z');
    const std::optional<QUrl> url = LinkTools::webSearchUrl(huge);
    ASSERT_TRUE(url);
    // Each "z" takes one byte and there is no blank to go back to, so the address fills the bound
    // exactly.
    EXPECT_EQ(url->toEncoded().size(), LinkTools::maxSearchUrlLength);
}

TEST(LinkTools, MarkdownLinkTitlesTheLinkWithItsHost)
{
    // The title is the bare host, without user name, port, path or query, while the target keeps
    // the trimmed link in full.
    EXPECT_EQ(LinkTools::markdownLink(QStringLiteral("  https://docs.example.org/a?b=1 \n")),
              QStringLiteral("[docs.example.org](https://docs.example.org/a?b=1)"));
    EXPECT_EQ(LinkTools::markdownLink(QStringLiteral("http://user@host.example:8080/x")),
              QStringLiteral("[host.example](http://user@host.example:8080/x)"));
    // A valid address with another scheme is refused just like text that is no link.
    EXPECT_FALSE(LinkTools::markdownLink(QStringLiteral("mailto:someone@example.com")));
    EXPECT_FALSE(LinkTools::markdownLink(QStringLiteral("not a link")));
}

TEST(LinkTools, OnlyWebLinksAreOpened)
{
    EXPECT_TRUE(LinkTools::isWebLink(QUrl(QStringLiteral("https://example.com"))));
    // Accepted here although linkText() rejects upper-case prefixes: QUrl turns the scheme into
    // lower case when it parses, so this check works on the parsed URL and not on the spelling.
    EXPECT_TRUE(LinkTools::isWebLink(QUrl(QStringLiteral("HTTP://example.com"))));
    EXPECT_FALSE(LinkTools::isWebLink(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(LinkTools::isWebLink(QUrl(QStringLiteral("javascript:alert(1)"))));
    // An empty URL has no scheme and so does not count as a web link.
    EXPECT_FALSE(LinkTools::isWebLink(QUrl()));
}
