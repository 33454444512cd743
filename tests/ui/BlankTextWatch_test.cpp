// The watch of whether a document is blank agrees, after every kind of
// edit, with reading the whole text.
#include "ui/BlankTextWatch.h"
#include "ui/PlainTextContent.h"

#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// The yardstick for the watch: it reads the whole document and trims it, so an empty text and one
// of blanks alone both count as blank.
bool blankByReading(const QTextDocument* document)
{
    return PlainTextContent::of(document).trimmed().isEmpty();
}

// Trimming takes blanks from the two ends only, so those between characters count: "a  b \n" gives
// 4.
int trimmedLengthByReading(const QTextDocument* document)
{
    return int(PlainTextContent::of(document).trimmed().size());
}

// Selects the characters from `at` to `at + removing` and types over them. With `removing` 0 this
// is a plain insertion, with an empty `text` a plain deletion. Both ends must lie within the
// document, as QTextCursor refuses a position past its end.
void replace(QTextDocument* document, int at, int removing, const QString& text)
{
    QTextCursor cursor(document);
    cursor.setPosition(at);
    cursor.setPosition(at + removing, QTextCursor::KeepAnchor);
    cursor.insertText(text);
}

// Each step edits the document as (position, characters removed, text put
// there) and states the answer afterwards.
TEST(BlankTextWatch, FollowsEditsBeforeAtAndAfterTheFirstCharacterThatCounts)
{
    struct Step {
        int at, removing;
        QString text;
        bool blank;
    };
    struct Case {
        const char* name;
        QString start;
        // Run in order on one document, so each position refers to the text the step before left,
        // not to `start`.
        QList<Step> steps;
    };
    const Case cases[] = {
        {"typing into an empty editor", QString(),
         {{0, 0, QStringLiteral("  \n"), true}, {3, 0, QStringLiteral("x"), false}, {3, 1, QString(), true}}},
        {"blanks typed before the text push it on", QStringLiteral("hello"),
         {{0, 0, QStringLiteral(" \n "), false}, {0, 3, QString(), false}, {0, 5, QString(), true}}},
        {"the text that counted goes and later text takes over", QStringLiteral("  a  \n  b"),
         {{2, 1, QString(), false}, {2, 6, QString(), true}}},
        {"a deletion that spans the first character", QStringLiteral("   a b"),
         {{1, 5, QString(), true}, {0, 0, QStringLiteral("\t"), true}, {1, 0, QStringLiteral("c"), false}}},
        {"a replacement before it that brings its own text", QStringLiteral("  z"),
         {{0, 1, QStringLiteral("y "), false}, {0, 3, QString(), false}, {0, 1, QString(), true}}},
        {"text typed after the last character, then the last character goes", QStringLiteral("a  b \n"),
         {{6, 0, QStringLiteral("c "), false}, {6, 1, QString(), false}, {3, 4, QStringLiteral("\t"), false}}},
        {"a deletion that spans the last character only", QStringLiteral("xy \n z"),
         {{4, 2, QString(), false}, {1, 0, QStringLiteral(" "), false}, {0, 4, QString(), true}}},
        {"no-break space and line separator are blank", QString(),
         {{0, 0, QString(QChar::Nbsp) + QChar::LineSeparator, true}, {1, 0, QStringLiteral("."), false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        document.setPlainText(c.start);
        // Attached once the text is in place, so the first two checks cover what the watch makes
        // of text it saw no edit for.
        BlankTextWatch* watch = BlankTextWatch::attach(&document);
        EXPECT_EQ(watch->isBlank(), blankByReading(&document));
        EXPECT_EQ(watch->trimmedLength(), trimmedLengthByReading(&document));
        for (const Step& step : c.steps) {
            replace(&document, step.at, step.removing, step.text);
            // The answer written by hand is checked beside the one read back, so an error shared
            // by the watch and the reading would still show.
            EXPECT_EQ(watch->isBlank(), step.blank) << "after editing at " << step.at;
            EXPECT_EQ(watch->isBlank(), blankByReading(&document));
            EXPECT_EQ(watch->trimmedLength(), trimmedLengthByReading(&document)) << "after editing at " << step.at;
        }
    }
}

// Typing, deleting, undo, redo and replacing the text in an editor, with
// mostly blank text so that the first character that counts moves often.
TEST(BlankTextWatch, AgreesWithTheWholeTextThroughRandomEditsUndoAndRedo)
{
    QPlainTextEdit editor;
    BlankTextWatch* watch = BlankTextWatch::attach(editor.document());
    // A fixed seed gives the same edits on every run, so a failing step number can be reproduced.
    QRandomGenerator random(20261216);
    const QString alphabet = QStringLiteral("  \n\t\n  a");
    int changes = 0;
    QObject::connect(watch, &BlankTextWatch::changed, [&] { ++changes; });
    for (int i = 0; i < 2000; ++i) {
        QTextDocument* document = editor.document();
        // characterCount() includes the final paragraph separator, so an empty document gives 0
        // here.
        const int length = document->characterCount() - 1;
        const int kind = random.bounded(10);
        if (kind == 0) {
            document->undo();
        } else if (kind == 1) {
            document->redo();
        } else if (kind == 2 && i % 50 == 0) {
            // Replaces the whole text in the same document, which the watch stays attached to, and
            // clears the undo history.
            editor.setPlainText(random.bounded(2) ? QStringLiteral(" \n ") : QStringLiteral("\n b \n"));
        } else {
            // The end of the text is a possible place too.
            const int at = random.bounded(length + 1);
            // Kinds 2 to 4 may remove text, the others only insert. Halving keeps the range inside
            // the text: with length 10 and `at` 4, the draw is 0 to 6 and at most 3 characters go.
            const int removing = kind < 5 ? random.bounded(length - at + 1) / 2 : 0;
            QString text;
            for (int n = random.bounded(4); n > 0; --n)
                text += alphabet.at(random.bounded(alphabet.size()));
            replace(document, at, removing, text);
        }
        // Stops at the first mismatch, since later steps build on the same document.
        ASSERT_EQ(watch->isBlank(), blankByReading(document)) << "step " << i;
        ASSERT_EQ(watch->trimmedLength(), trimmedLengthByReading(document)) << "step " << i;
    }
    EXPECT_GT(changes, 0);
}

} // namespace
