// The board panel's rows and its Add Text dialog rendered offscreen in light
// and in dark: text, labelled, image, PDF, file and video rows, and the
// dialog with a Windows text split by paragraphs. Each picture is checked
// for what must be in it; with QUORVANE_SHOT_DIR set, the pictures are also
// written there as PNG files for a person to look at.
#include "../BoardFixture.h"
#include "../WaitUntilStill.h"
#include "boards/BoardAssetThumbnail.h"
#include "boards/panel/AddTextDialog.h"
#include "boards/panel/BoardAssetTile.h"
#include "boards/panel/BoardItemRow.h"
#include "boards/panel/HighlightedTextEditor.h"
#include "ui/Theme.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>
#include <QVBoxLayout>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Builds sample items with asset files, shows them as rows or shows a dialog on a plain widget,
// waits until the picture stops changing and grabs it. boardItems makes the assets, renderRows
// lays out the rows and returns the grab, and save writes a picture only when a folder is given.
// Both tests do this in light and in dark. The theme is shared state: it has to be applied before
// the widgets are built, because their palettes take its colour at that moment, and TearDown sets
// the system appearance again.
class BoardRowsAndAddTextScreenshots : public BoardFixture {
protected:
    void TearDown() override { Theme::apply(Appearance::system); }

    void save(const QImage& image, const QString& name)
    {
        const QString folder = qEnvironmentVariable("QUORVANE_SHOT_DIR");
        // Unset and empty count the same: nothing is written, while the checks in the tests still
        // run.
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    }

    static QByteArray pdfBytes()
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        // The page is measured in the writer's own device pixels, so the shapes are fractions of
        // it: the top quarter is blue and the middle third holds the title.
        const QRect page = painter.viewport();
        painter.fillRect(QRect(0, 0, page.width(), page.height() / 4), QColor(0x0E, 0x7A, 0xFE));
        painter.setFont(QFont(QStringLiteral("Sans"), 28));
        painter.drawText(QRect(0, page.height() / 3, page.width(), page.height() / 3), Qt::AlignCenter,
                         QStringLiteral("Quarterly report"));
        // Finishes the document; before this the buffer does not yet hold a complete PDF.
        painter.end();
        return bytes;
    }

    static QByteArray photoBytes()
    {
        QImage image(320, 200, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, 200);
        sky.setColorAt(0, QColor(0x6E, 0xB6, 0xFF));
        sky.setColorAt(1, QColor(0xFF, 0xD2, 0x8A));
        painter.fillRect(image.rect(), sky);
        painter.setBrush(QColor(0x2F, 0x7D, 0x32));
        painter.setPen(Qt::NoPen);
        // The centre lies below the picture, at y 260 with a vertical radius of 120, so the
        // ellipse starts at y 140 and only its top shows, as a hill in the lowest 60 of 200
        // pixels.
        painter.drawEllipse(QPoint(160, 260), 260, 120);
        painter.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return png;
    }

    QList<BoardItem> boardItems()
    {
        const QUuid board = session->workingBoardId();
        BoardItem labelled = textItem(QStringLiteral("Thanks for your message \u2014 I'll get back to you by Friday."));
        labelled.customLabel = QStringLiteral("Reply");
        BoardItem lines = textItem(QStringLiteral("Delivery address:\r\nMaple Street 12\r\n4031 Riverton"));
        BoardItem photo = assetItem(board, BoardItemType::image, QStringLiteral("png"), photoBytes());
        photo.label = QStringLiteral("Sunset.png");
        photo.mimeType = QStringLiteral("image/png");
        BoardItem pdf = assetItem(board, BoardItemType::file, QStringLiteral("pdf"), pdfBytes());
        pdf.label = QStringLiteral("Quarterly report.pdf");
        pdf.mimeType = QStringLiteral("application/pdf");
        // Four bytes make no readable workbook, and the eight of the video below no playable clip,
        // so no real picture can come from either.
        BoardItem sheet = assetItem(board, BoardItemType::file, QStringLiteral("xlsx"), QByteArray("PK\x03\x04"));
        sheet.label = QStringLiteral("Budget.xlsx");
        sheet.mimeType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
        BoardItem video = assetItem(board, BoardItemType::video, QStringLiteral("mp4"), QByteArray("....ftyp"));
        video.label = QStringLiteral("Walkthrough.mp4");
        video.mimeType = QStringLiteral("video/mp4");
        // The order counts: renderRows selects index 1, the labelled item, and the rows test
        // hovers index 2, the address in three lines.
        return {textItem(QStringLiteral("Meeting moved to Thursday at 3 pm, room 4.12")), labelled, lines, photo, pdf,
                sheet, video};
    }

    // The rows as the panel lists them, 6 apart, on the window colour.
    QImage renderRows(const QList<BoardItem>& items, int hoveredRow)
    {
        QWidget list;
        list.setAutoFillBackground(true);
        QPalette colors = list.palette();
        colors.setColor(QPalette::Window, Theme::windowBackground());
        list.setPalette(colors);
        auto* layout = new QVBoxLayout(&list);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->setSpacing(6);
        QList<BoardItemRow*> rows;
        for (int i = 0; i < items.size(); ++i) {
            BoardItemRow::Services services;
            services.session = session.get();
            services.thumbnails = &BoardAssetThumbnail::shared();
            services.showPreview = [](const BoardItem&) {};
            // The last of the seven rows gets 36 as its index instead of 6, so the list also holds
            // a two-digit one.
            auto* row = new BoardItemRow(items[i], i == items.size() - 1 ? 36 : i, services, &list);
            layout->addWidget(row);
            rows << row;
        }
        // Needs at least two items.
        rows[1]->setSelected(true);
        list.resize(480, 100);
        list.show();
        // The height of 100 was provisional. Wrapped text makes the height depend on the width, so
        // the list now takes what its layout asks for at 480.
        list.resize(480, list.heightForWidth(480));
        if (hoveredRow >= 0)
        {
            // The enter event is sent by hand, as no real pointer is over the row; a negative
            // index leaves every row unhovered.
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QCoreApplication::sendEvent(rows[hoveredRow], &enter);
        }
        // Wait until every picture that can be made is in.
        for (auto* tile : list.findChildren<BoardAssetTile*>()) {
            // Pictures arrive later, through the event loop. Only tiles with these two symbols are
            // waited for; a tile that never gets a picture would use up the whole 30 seconds and
            // fail.
            if (tile->placeholderSymbol() == QStringLiteral("photo") || tile->placeholderSymbol() == QStringLiteral("doc.richtext")) {
                EXPECT_TRUE(QTest::qWaitFor([tile] { return tile->hasPicture(); }, 30000))
                    << tile->placeholderSymbol().toStdString();
            }
        }
        EXPECT_TRUE(waitUntilStill(&list));
        // A row lower than its text needs at this width would be cut off in the picture.
        for (auto* row : rows)
            EXPECT_GE(row->height(), row->heightForWidth(row->width())) << row->item().label.toStdString();
        return list.grab().toImage();
    }
};

TEST_F(BoardRowsAndAddTextScreenshots, RowsInLightAndDark)
{
    const QList<BoardItem> items = boardItems();
    session->setItems(items);
    for (const Appearance mode : {Appearance::light, Appearance::dark}) {
        Theme::apply(mode);
        const QImage image = renderRows(items, 2);
        ASSERT_FALSE(image.isNull());
        // The window colour shows around the rows.
        EXPECT_EQ(image.pixelColor(2, 2).rgb(), Theme::windowBackground().rgb());
        save(image, QStringLiteral("board-rows-") + rawValue(mode));
    }
}

TEST_F(BoardRowsAndAddTextScreenshots, AddTextDialogWithAWindowsTextByParagraphs)
{
    for (const Appearance mode : {Appearance::light, Appearance::dark}) {
        Theme::apply(mode);
        QWidget panel;
        panel.setAutoFillBackground(true);
        QPalette colors = panel.palette();
        colors.setColor(QPalette::Window, Theme::windowBackground());
        panel.setPalette(colors);
        panel.resize(520, 600);
        // Neither callback does anything: one drops the texts it is given, the other answers with
        // no text.
        AddTextDialog dialog({[](const QStringList&) {}, [] { return std::optional<QString>(); }}, &panel);
        panel.show();
        // Blank lines part the text into three: the greeting with its heading, the opening hours
        // with their times, and the goodbye. The line break at the end adds no fourth band. The
        // test never picks a split mode, so paragraphs is the dialog's own choice.
        dialog.presentWithFileText(QStringLiteral("## Greeting\r\nHello and welcome.\r\n\r\nOpening hours:\r\n"
                                                  "Mon\u2013Fri 9\u201317\r\n\r\nSee you soon!\r\n"));
        EXPECT_TRUE(waitUntilStill(&panel));
        EXPECT_EQ(dialog.splitMode(), PasteSplitMode::paragraphs);
        EXPECT_EQ(dialog.editor()->bands().size(), 3);
        save(panel.grab().toImage(), QStringLiteral("board-add-text-") + rawValue(mode));
    }
}

} // namespace
