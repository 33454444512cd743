// The quick-pin and snippet rows as the list draws them: measured once,
// painted lit or dark into the same place. Lit, the bar of buttons takes
// room from the text, which may wrap onto another line; the row must still
// fit, ground and frame and text, in the place it was measured for.
#include "picker/ListRowStamp.h"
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

TEST(ListRowStampTest, ALitRowFitsTheRoomItWasMeasuredFor)
{
    const QList<RowButton> pinButtons{RowButton::unpin, RowButton::saveSnippet, RowButton::pastePlain,
                                      RowButton::remove};
    const QList<RowButton> snippetButtons{RowButton::edit, RowButton::remove};
    for (const int width : {300, 440, 560}) {
        for (int length = 10; length <= 160; length += 6) {
            const QString text = words(length);
            const struct {
                const char* kind;
                NavigableRow row;
                QList<RowButton> buttons;
            } rows[] = {
                {"snippet", NavigableRow(snippetOf(text)), snippetButtons},
                {"pin", NavigableRow(QuickPin::make(text, QDateTime::currentDateTimeUtc())), pinButtons},
            };
            for (const auto& r : rows) {
                ListRowStamp stamp;
                ListRowLook look;
                look.buttons = r.buttons;
                look.snippet.showsDigit = true;
                const int height = stamp.height(r.row, look, width);
                QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
                QPainter painter(&canvas);
                for (const bool hovered : {false, true}) {
                    stamp.paint(painter, QRect(0, 0, width, height), r.row, look, hovered, QPoint(5, 5));
                    QWidget& view = r.row.pin() ? static_cast<QWidget&>(stamp.pinRow())
                                                : static_cast<QWidget&>(stamp.snippetRow());
                    const std::string what = std::string(r.kind) + (hovered ? " lit, " : " dark, ")
                        + std::to_string(length) + " characters, " + std::to_string(width) + " wide";
                    EXPECT_EQ(view.height(), height) << what << ": drawn whole, its bottom edge included";
                    EXPECT_LE(view.heightForWidth(width), height) << what << ": its text has the room it asks for";
                }
            }
        }
    }
}

} // namespace
