/*
 * Builds the sample content in two shapes: a list of board items, two of them with files drawn on
 * the spot, and a plain text file made from text items alone. For the board, each drawing is made
 * in memory as bytes, handed to the store, and becomes an item only once the store has returned a
 * filename and size. The drawings report failure as an empty array, which items() takes as a
 * reason to go on without that item. The greeting, the link, the code and the closing hint are
 * shared by both shapes, so a change to their wording shows in both.
 */
#include "boards/SampleBoard.h"

#include "boards/BoardStore.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QtMath>

namespace quorvane::SampleBoard {

namespace {

const QString kGreetingLabel = QStringLiteral("Press Super+Alt+1");
const QString kGreeting = QStringLiteral("\U0001F44B Hello! You just pasted this with Super+Alt+1.");
const QString kCode = QStringLiteral("SELECT count(*) FROM users WHERE active = true;");
const QString kMakeYourOwn = QStringLiteral("Drop images, files, or videos onto a board to add them \u2014 or "
                                            "paste/import text. Click Save to keep this board.");

BoardItem text(const QString& label, const QString& content)
{
    BoardItem item;
    item.type = BoardItemType::text;
    item.label = label;
    item.content = content;
    return item;
}

// The image asks for pixel sizes, so that its text keeps its proportion to the fixed canvas
// whatever the screen's resolution; the PDF asks for points, which equal its units. Pixel sizes
// are whole numbers in Qt, hence the rounding.
QFont font(qreal size, QFont::Weight weight, bool pixels)
{
    QFont f = QGuiApplication::font();
    if (pixels)
        f.setPixelSize(qRound(size));
    else
        f.setPointSizeF(size);
    f.setWeight(weight);
    return f;
}

// Takes the filename and size from the store's answer, so the data has to be saved before the item
// can be made.
BoardItem assetItem(BoardItemType type, const QString& label, const QString& mimeType,
                    const BoardStore::SavedAsset& saved)
{
    BoardItem item;
    item.type = type;
    item.label = label;
    item.assetFilename = saved.filename;
    item.fileSize = saved.size;
    item.mimeType = mimeType;
    return item;
}

} // namespace

QString linkAddress() { return QStringLiteral("https://quorvane.app"); }

QByteArray drawImage()
{
    constexpr qreal w = 480, h = 240, scale = 2;
    QImage image(QSize(int(w * scale), int(h * scale)), QImage::Format_ARGB32_Premultiplied);
    // From here on the painter works in 480 x 240 units on 960 x 480 pixels. The ratio has to be
    // set before the painter is created, or the drawing would fill only a quarter of the image.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (!painter.isActive())
        return {};
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // The gradient climbs at 45 degrees, from the lower left corner to the
    // upper right.
    const QPointF centre(w / 2, h / 2);
    const QPointF axis(std::cos(qDegreesToRadians(45.0)), -std::sin(qDegreesToRadians(45.0)));
    // Half the gradient's length, chosen so that its ends fall level with the two corners: (240 +
    // 120) * 0.7071 is about 254.6, which puts the start at (60, 300) and the end at (420, -60).
    // The minus sign undoes the negative y of the axis, as y grows downwards.
    const qreal reach = (w / 2) * axis.x() + (h / 2) * -axis.y();
    QLinearGradient gradient(centre - axis * reach, centre + axis * reach);
    gradient.setColorAt(0, QColor::fromRgbF(0, 0.48f, 1.0f));
    gradient.setColorAt(1, QColor::fromRgbF(0.35f, 0.2f, 0.95f));
    painter.fillRect(QRectF(0, 0, w, h), gradient);

    const QString title = QStringLiteral("Quorvane \U0001F44B");
    const QFont titleFont = font(44, QFont::Bold, true);
    const QFontMetricsF titleMetrics(titleFont, &image);
    const QSizeF titleSize(titleMetrics.horizontalAdvance(title), titleMetrics.height());
    // Placed as measured from the lower edge: the title just above the
    // middle, the subtitle under it.
    const qreal titleBottom = (h - titleSize.height()) / 2 + 8;
    painter.setFont(titleFont);
    painter.setPen(Qt::white);
    // Turns the distance from the lower edge into a top position. A title 52 units high has
    // titleBottom 102 and its top at 240 - 102 - 52 = 86, which is 8 above the centred position of
    // 94.
    painter.drawText(QRectF((w - titleSize.width()) / 2, h - titleBottom - titleSize.height(), titleSize.width(),
                            titleSize.height()),
                     Qt::AlignCenter, title);

    const QString subtitle = QStringLiteral("Sample image \u2014 try Super+Alt+2");
    const QFont subtitleFont = font(14, QFont::Medium, true);
    const QFontMetricsF subtitleMetrics(subtitleFont, &image);
    const QSizeF subtitleSize(subtitleMetrics.horizontalAdvance(subtitle), subtitleMetrics.height());
    // Measured from the lower edge too: under a title 52 high this is 60, so the subtitle ends at
    // 240 - 60 = 180, below the title's lower edge at 138.
    const qreal subtitleBottom = titleSize.height() + 8;
    painter.setFont(subtitleFont);
    QColor faded(Qt::white);
    faded.setAlphaF(0.85f);
    painter.setPen(faded);
    painter.drawText(QRectF((w - subtitleSize.width()) / 2, h - subtitleBottom - subtitleSize.height(),
                            subtitleSize.width(), subtitleSize.height()),
                     Qt::AlignCenter, subtitle);
    painter.end();

    QByteArray png;
    QBuffer buffer(&png);
    // A failed save may have left part of a PNG in the buffer, so an empty array is returned
    // instead of what was written.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return png;
}

QByteArray drawPdf()
{
    constexpr qreal pageHeight = 792;
    QByteArray pdf;
    QBuffer buffer(&pdf);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    {
        // The inner block matters: at its end the painter goes first and the writer after it,
        // which completes the document in the buffer. Returned from inside the block, the bytes
        // would lack the end of the PDF.
        QPdfWriter writer(&buffer);
        writer.setResolution(72); // one unit is one point
        writer.setPageSize(QPageSize(QPageSize::Letter));
        // Without margins the origin is the corner of the page, which the positions below count
        // on.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setCreator(QStringLiteral("Quorvane"));
        QPainter painter(&writer);
        if (!painter.isActive())
            return {};
        // Positions are measured from the lower edge of the page.
        const QString title = QStringLiteral("Quorvane \u2014 Sample File");
        const QFont titleFont = font(32, QFont::Bold, false);
        const QFontMetricsF titleMetrics(titleFont, &writer);
        painter.setFont(titleFont);
        painter.setPen(Qt::black);
        // The title's lower edge lies 700 points above the foot of the page, at y = 792 - 700 =
        // 92, whatever the height of the font.
        painter.drawText(QRectF(64, pageHeight - 700 - titleMetrics.height(), titleMetrics.horizontalAdvance(title) + 1,
                                titleMetrics.height()),
                         Qt::AlignLeft | Qt::AlignTop, title);

        const QString body = QStringLiteral(
            "This is a sample PDF generated by Quorvane when you load the sample board. It demonstrates how files "
            "behave: click the row or press Super+Alt+5 and the PDF gets pasted into whatever app you're using (a "
            "file manager will copy it in, a mail program will attach it, etc.).");
        painter.setFont(font(14, QFont::Normal, false));
        painter.setPen(QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3));
        // The box starts at 792 - 560 - 120 = 112, 20 points under the title. Its width of 484
        // leaves 64 points on both sides of the 612 point wide page.
        painter.drawText(QRectF(64, pageHeight - 560 - 120, 484, 120), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         body);
    }
    return pdf;
}

// The order matters to the texts: they name Super+Alt+1 for the greeting, 2 for the image and 5
// for the PDF, which are the places of these items in the full list. Moving an item means changing
// those texts as well.
QList<BoardItem> items(BoardStore& library, const QUuid& boardId)
{
    QList<BoardItem> list;
    list.append(text(kGreetingLabel, kGreeting));
    if (const QByteArray png = drawImage(); !png.isEmpty())
        if (const auto saved = library.saveAssetData(boardId, png, QStringLiteral("png")))
            list.append(assetItem(BoardItemType::image, QStringLiteral("Sample image"), QStringLiteral("image/png"), *saved));
    list.append(text(QStringLiteral("Link"), linkAddress()));
    list.append(text(QStringLiteral("Code snippet"), kCode));
    if (const QByteArray pdf = drawPdf(); !pdf.isEmpty())
        if (const auto saved = library.saveAssetData(boardId, pdf, QStringLiteral("pdf")))
            list.append(assetItem(BoardItemType::file, QStringLiteral("Sample file"), QStringLiteral("application/pdf"), *saved));
    list.append(text(QStringLiteral("Make your own"), kMakeYourOwn));
    return list;
}

QList<BoardItem> textItems()
{
    // Built on the first call and kept; later calls return the same items.
    static const QList<BoardItem> items{
        text(kGreetingLabel, kGreeting),
        text(QStringLiteral("Link"), linkAddress()),
        text(QStringLiteral("Code snippet"), kCode),
        text(QStringLiteral("Multi-line item"),
             QStringLiteral("Items can have multiple lines.\nLike this signature:\n\nBest regards,\nYour name")),
        text(QStringLiteral("Make your own"), kMakeYourOwn),
    };
    return items;
}

QString fileContent()
{
    // These lines start with a single "#", so isHeader, which wants "## " at the very start, does
    // not take them for titles.
    QStringList lines{QStringLiteral("# Quorvane Sample Board"),
                      QStringLiteral("# Open this file in any text editor to see the format."),
                      QStringLiteral("# Lines starting with \"## \" become item titles; the text"),
                      QStringLiteral("# between them becomes the item content."),
                      QString()};
    for (const BoardItem& item : textItems()) {
        lines.append(QStringLiteral("## ") + item.label);
        lines.append(item.content);
        // The empty entry sets the sections apart; after the last item it makes the text end with
        // a line feed.
        lines.append(QString());
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace quorvane::SampleBoard
