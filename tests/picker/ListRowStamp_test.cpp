// The quick-pin and snippet rows as the list draws them: every row in view
// measured first, then each painted, lit or dark, into the place it was
// measured for, all through one stamp. Lit, the bar of buttons takes room
// from the text, which may wrap onto another line; the row must still fit,
// ground and frame and every line of its text, in that place.
#include "picker/ListRowStamp.h"
#include "ui/LineClampedLabel.h"
#include "picker/rows/QuickPinRowView.h"
#include "picker/rows/SnippetRowView.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

PinnedSnippet snippetOf(const QString& text)
{
    PinnedSnippet snippet;
    snippet.id = QUuid::createUuid();
    snippet.title = QStringLiteral("Greeting");
    snippet.content = text;
    return snippet;
}

// Words enough for `length` characters, so that lines break between them.
QString words(int length)
{
    QString text;
    while (text.size() < length)
        text += QStringLiteral("wrap around ");
    return text.left(length).trimmed();
}

TEST(ListRowStampTest, EveryRowLitOrDarkFitsTheRoomItWasMeasuredFor)
{
    const QList<RowButton> pinButtons{RowButton::unpin, RowButton::saveSnippet, RowButton::pastePlain,
                                      RowButton::remove};
    const QList<RowButton> snippetButtons{RowButton::edit, RowButton::remove};
    QList<NavigableRow> rows;
    // Long and short texts by turns: what one row's text needed must
    // never stay with the next.
    for (int length = 10; length <= 160; length += 6) {
        rows.append(NavigableRow(snippetOf(words(length))));
        rows.append(NavigableRow(QuickPin::make(words(length), QDateTime::currentDateTimeUtc())));
        rows.append(NavigableRow(snippetOf(words(10))));
        rows.append(NavigableRow(QuickPin::make(words(10), QDateTime::currentDateTimeUtc())));
    }
    ListRowStamp stamp;
    for (const int width : {300, 440, 560}) {
        auto lookOf = [&](const NavigableRow& row) {
            ListRowLook look;
            look.buttons = row.pin() ? pinButtons : snippetButtons;
            look.snippet.showsDigit = true;
            return look;
        };
        QList<int> heights;
        for (const NavigableRow& row : rows)
            heights.append(stamp.height(row, lookOf(row), width));
        // The whole list dark, then each row lit in turn.
        for (const bool hovered : {false, true}) {
            for (qsizetype i = 0; i < rows.size(); ++i) {
                const NavigableRow& row = rows.at(i);
                const int height = heights.at(i);
                QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
                QPainter painter(&canvas);
                stamp.paint(painter, QRect(0, 0, width, height), row, lookOf(row), hovered, QPoint(5, 5));
                QWidget& view = row.pin() ? static_cast<QWidget&>(stamp.pinRow())
                                          : static_cast<QWidget&>(stamp.snippetRow());
                const LineClampedLabel* text =
                    row.pin() ? stamp.pinRow().textLabel() : stamp.snippetRow().previewLabel();
                const std::string what = std::string(row.pin() ? "pin" : "snippet") + (hovered ? " lit, " : " dark, ")
                    + std::to_string((row.pin() ? row.pin()->content : row.snippet()->content).size()) + " characters, " + std::to_string(width) + " wide";
                EXPECT_EQ(view.height(), height) << what << ": drawn whole, its bottom edge included";
                const QRect textBox(text->mapTo(&view, QPoint(0, 0)), text->size());
                EXPECT_GE(text->height(), text->heightForWidth(text->width()))
                    << what << ": room for every line it shows";
                EXPECT_LE(textBox.bottom(), height - 1) << what << ": the text lies inside the row";
            }
        }
    }
}

} // namespace
