// What a translation keeps word for word: addresses, domain and file
// names, paths and code; the words around them are translated.
#include "ai/TranslationSpans.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// The kept parts of `text`, in order.
QStringList kept(const QString& text)
{
    QStringList out;
    QString joined;
    for (const TranslationSpans::Piece& piece : TranslationSpans::split(text)) {
        joined += piece.text;
        if (!piece.translate)
            out << piece.text;
    }
    // Checked for each text that passes through here, so a split that loses or doubles a character
    // fails even when the kept parts come out right. EXPECT rather than ASSERT, since a function
    // that returns a value cannot hold an ASSERT.
    EXPECT_EQ(joined, text) << "the pieces join back into the text";
    return out;
}

TEST(TranslationSpans, AddressesPathsAndCodeAreKeptWordForWord)
{
    // The cases turn on where a kept part ends. The full stop after `#top` belongs to the sentence
    // and stays outside, while in `(see .../Foo_(bar))` the first closing bracket pairs with one
    // inside the address and is kept, and the second is left to the words.
    const struct {
        const char* text;
        QStringList kept;
    } cases[] = {
        {"Plain words, nothing kept. Twice.", {}},
        {"see https://example.org", {"https://example.org"}},
        {"Visit https://quorvane.app for more", {"https://quorvane.app"}},
        {"Read https://example.org/a?b=1&c=2#top.", {"https://example.org/a?b=1&c=2#top"}},
        {"(see https://en.wikipedia.org/wiki/Foo_(bar))", {"https://en.wikipedia.org/wiki/Foo_(bar)"}},
        {"Go to www.example.com, then mailto:anna@example.com!", {"www.example.com", "mailto:anna@example.com"}},
        {"She wrote \u201Chttps://x.org/a\u201D [see https://x.org/b]", {"https://x.org/a", "https://x.org/b"}},
        {"Mail anna.berg@example.co.uk today", {"anna.berg@example.co.uk"}},
        {"Our site quorvane.app and the file notes.txt", {"quorvane.app", "notes.txt"}},
        {"Run `git status` in /home/anna/projects now", {"`git status`", "/home/anna/projects"}},
        {"Open ~/notes/today.md or ./run.sh, not C:\\Users\\anna", {"~/notes/today.md", "./run.sh", "C:\\Users\\anna"}},
        {"A ``code with ` inside`` span", {"``code with ` inside``"}},
        {"Before\n```\nlet x = 1;\n\nprint(x)\n```\nAfter", {"```\nlet x = 1;\n\nprint(x)\n```"}},
        // Prose that only looks a little like them.
        {"Use it e.g. daily, i.e. at 9 a.m., 24/7, and/or 3.5 times.", {}},
    };
    // The texts are read as UTF-8 because one of them holds curly quotes.
    for (const auto& c : cases)
        EXPECT_EQ(kept(QString::fromUtf8(c.text)), c.kept) << c.text;
}

TEST(TranslationSpans, NeighbouringPiecesAlternate)
{
    // The single space between the two addresses must come out as a translatable piece of its own,
    // so that kept and translated pieces take turns: five pieces here, not three.
    const QList<TranslationSpans::Piece> pieces =
        TranslationSpans::split(QStringLiteral("see https://a.org https://b.org now"));
    const QList<TranslationSpans::Piece> expected{{QStringLiteral("see "), true},
                                                  {QStringLiteral("https://a.org"), false},
                                                  {QStringLiteral(" "), true},
                                                  {QStringLiteral("https://b.org"), false},
                                                  {QStringLiteral(" now"), true}};
    EXPECT_EQ(pieces, expected);
    // An empty text still gives one piece, empty and translatable, not an empty list.
    EXPECT_EQ(TranslationSpans::split(QString()), (QList<TranslationSpans::Piece>{{QString(), true}}));
}

} // namespace
