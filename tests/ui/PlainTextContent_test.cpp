// What an editor holds comes back character for character: no-break
// spaces and line separators are the user's, only the editor's own
// paragraph breaks become line feeds.
#include "ui/PlainTextContent.h"

#include <QPlainTextEdit>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

TEST(PlainTextContent, TextComesBackAsItWasGiven)
{
    const QString nbsp(QChar::Nbsp);
    const QString lineSeparator(QChar::LineSeparator);
    const QString cases[] = {
        QString(),
        QStringLiteral("one line"),
        QStringLiteral("first\nsecond\n\nfourth\n"),
        QStringLiteral("100") + nbsp + QStringLiteral("km"),
        QStringLiteral("soft") + lineSeparator + QStringLiteral("break\nhard break"),
        QStringLiteral("tab\there, emoji \U0001F600"),
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        QPlainTextEdit plain;
        plain.setPlainText(text);
        EXPECT_EQ(PlainTextContent::of(plain.document()), text);
        QTextEdit rich;
        rich.setPlainText(text);
        EXPECT_EQ(PlainTextContent::of(rich.document()), text);
    }
    EXPECT_EQ(PlainTextContent::of(nullptr), QString());
}

} // namespace
