/*
 * Checks what PasteboardWriter offers to the clipboard for one item and for lists of items: which
 * formats, in which order and with which exact bytes. A case builds its items with small helpers,
 * asks a fresh writer for a payload and compares types() and value() with literals, so a change of
 * order fails as surely as a change of content. Pictures that must travel as files are written to
 * disk as a side effect of payloadFor. The fixture therefore gives each case its own folder, which
 * the case can list afterwards. The last case runs the static sweep that clears such pictures
 * again.
 */
#include "store/TemporaryImageFiles.h"
#include "store/PasteboardWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Plain text goes out under both this name and the bare one below. Formats are matched by the
// whole string, so the charset suffix is part of the key.
const QString kUtf8 = QStringLiteral("text/plain;charset=utf-8");
const QString kPlain = QStringLiteral("text/plain");
const QString kHtml = QStringLiteral("text/html");
const QString kRtf = QStringLiteral("text/rtf");
const QString kPng = QStringLiteral("image/png");
const QString kUriList = QStringLiteral("text/uri-list");
// The first line of this format is the operation, "copy" in these tests, followed by one URL per
// line.
const QString kGnome = QStringLiteral("x-special/gnome-copied-files");

ClipboardItem text(const QString& content)
{
    return ClipboardItem::makeText(content);
}

// Passing std::nullopt leaves that rich form absent, which is not the same as an empty one.
ClipboardItem richText(const QString& content, std::optional<QByteArray> html, std::optional<QByteArray> rtf)
{
    ClipboardItem item = ClipboardItem::makeText(content);
    item.setHtmlData(std::move(html));
    item.setRtfData(std::move(rtf));
    return item;
}

// Built by hand rather than through makeFile, so no file system is read.
ClipboardItem file(const QString& path)
{
    ClipboardItem item;
    item.isFile = true;
    item.content = path;
    item.setFileURL(QUrl::fromLocalFile(path));
    return item;
}

ClipboardItem image(int width, int height, QColor colour = Qt::red)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    // A QImage made from a size and a format starts with uninitialised pixels, so it has to be
    // filled before its contents mean anything.
    picture.fill(colour);
    return ClipboardItem::makeImage(ImageHandle::fromImage(picture));
}

// Owner, group and other bits, as a file mode reads them.
QFileDevice::Permissions modeOf(const QString& path)
{
    // Qt also reports what the current user may do, in the bits 0x0700. The mask drops them,
    // because they would otherwise be mixed into comparisons with owner-only modes.
    return QFileInfo(path).permissions() & QFileDevice::Permissions(0x7077);
}

// Keeps a missing format apart from an empty one, so that a failed comparison shows which of the
// two happened.
QString str(const std::optional<QByteArray>& data) { return data ? QString::fromUtf8(*data) : QStringLiteral("<absent>"); }

// Image items in a temporary folder of their own, so every case sees
// exactly the files it wrote.
class PasteboardWriterTest : public ::testing::Test {
protected:
    // The subfolder is not created here. The writer has to make it, which is what lets a case
    // check the mode the folder was given.
    QString tempDir() const { return m_dir.path() + QStringLiteral("/private"); }
    // Each call gives a new writer, so successive payloads in a case have nothing but the folder
    // on disk in common.
    PasteboardWriter writer() const { return PasteboardWriter(tempDir()); }

    QString tempPathOf(const ClipboardItem& item) const
    {
        // The name depends on the item's id alone, so a copy of an item leads to the same path and
        // a case can predict it before or after the write.
        return tempDir() + QLatin1Char('/') + TemporaryImageFiles::fileName(item.id);
    }

    // Lists regular files only, sorted by name. A folder that was never created gives an empty
    // list too, so "no files" also holds when the writer did not touch the disk.
    QStringList tempFiles() const { return QDir(tempDir()).entryList(QDir::Files, QDir::Name); }

    // Removes the folder and its contents when the fixture is destroyed, which happens after each
    // test.
    QTemporaryDir m_dir;
};

} // namespace

// --- One item -----------------------------------------------------------

TEST_F(PasteboardWriterTest, TextWithoutRichDataIsExactlyThePlainText)
{
    const PasteboardPayload payload = writer().payloadFor(text(QStringLiteral("héllo\nworld")));
    EXPECT_EQ(payload.types(), (QStringList{kUtf8, kPlain}));
    EXPECT_EQ(payload.value(kUtf8), QStringLiteral("héllo\nworld").toUtf8());
    EXPECT_EQ(payload.value(kPlain), payload.value(kUtf8));
}

// Richest form first: HTML, then RTF, then the two plain text names. A missing form is left out
// and the others keep their relative order.
TEST_F(PasteboardWriterTest, TextRichFormsComeFirstInFixedOrder)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> html;
        std::optional<QByteArray> rtf;
        QStringList types;
    };
    const QList<Case> cases{
        {"html and rtf", QByteArray("<b>x</b>"), QByteArray("{\\rtf1 x}"), {kHtml, kRtf, kUtf8, kPlain}},
        {"html only", QByteArray("<b>x</b>"), std::nullopt, {kHtml, kUtf8, kPlain}},
        {"rtf only", std::nullopt, QByteArray("{\\rtf1 x}"), {kRtf, kUtf8, kPlain}},
    };
    for (const Case& c : cases) {
        const PasteboardPayload payload = writer().payloadFor(richText(QStringLiteral("x"), c.html, c.rtf));
        // Both sides of the two rich comparisons are optionals, so the "rtf only" row also proves
        // that no HTML is present, not even an empty value.
        EXPECT_EQ(payload.types(), c.types) << c.name;
        // The rich forms go out exactly as they were copied.
        EXPECT_EQ(payload.value(kHtml), c.html) << c.name;
        EXPECT_EQ(payload.value(kRtf), c.rtf) << c.name;
        EXPECT_EQ(payload.value(kUtf8), QByteArray("x")) << c.name;
    }
}

TEST_F(PasteboardWriterTest, FileItemIsOfferedAsAFileList)
{
    const PasteboardPayload payload = writer().payloadFor(file(QStringLiteral("/home/u/My Report.pdf")));
    EXPECT_EQ(payload.types(), (QStringList{kUriList, kGnome}));
    // In the URI list each URL ends with CR LF, the last one included. In the GNOME form a newline
    // comes before each URL and none follows the last. Both carry the encoded URL, with the space
    // as %20.
    EXPECT_EQ(payload.value(kUriList), QByteArray("file:///home/u/My%20Report.pdf\r\n"));
    EXPECT_EQ(payload.value(kGnome), QByteArray("copy\nfile:///home/u/My%20Report.pdf"));
}

TEST_F(PasteboardWriterTest, FileOrImageThatLostItsDataFallsBackToItsText)
{
    ClipboardItem fileWithoutUrl = file(QStringLiteral("/gone/file.txt"));
    // Only the URL goes; isFile stays true. The writer must therefore look at the data and not
    // just at the flag, and the text it falls back to is the path held in content.
    fileWithoutUrl.setFileURL(std::nullopt);
    ClipboardItem imageWithoutPicture = image(4, 4);
    imageWithoutPicture.image = ImageHandle();

    EXPECT_EQ(writer().payloadFor(fileWithoutUrl).types(), (QStringList{kUtf8, kPlain}));
    EXPECT_EQ(writer().payloadFor(fileWithoutUrl).value(kUtf8), QByteArray("/gone/file.txt"));
    EXPECT_EQ(writer().payloadFor(imageWithoutPicture).types(), (QStringList{kUtf8, kPlain}));
}

TEST_F(PasteboardWriterTest, SingleImageIsWrittenAsPngWithoutTemporaryFile)
{
    const ClipboardItem item = image(5, 3);
    const PasteboardPayload payload = writer().payloadFor(item);
    EXPECT_EQ(payload.types(), (QStringList{kPng}));
    // If the format were missing, the empty array would decode to a null image of size 0 by 0, and
    // the size check would fail without a crash.
    const QImage decoded = QImage::fromData(payload.value(kPng).value_or(QByteArray()), "PNG");
    EXPECT_EQ(decoded.size(), QSize(5, 3));
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(PasteboardWriterTest, LogTypeNamesTheKindFileBeforeImage)
{
    ClipboardItem both = file(QStringLiteral("/a.png"));
    // With both flags set the answer is "file", so the file test has to come before the image
    // test.
    both.isImage = true;
    EXPECT_EQ(PasteboardWriter::logType(text(QStringLiteral("t"))), QStringLiteral("text"));
    EXPECT_EQ(PasteboardWriter::logType(image(1, 1)), QStringLiteral("image"));
    EXPECT_EQ(PasteboardWriter::logType(file(QStringLiteral("/a"))), QStringLiteral("file"));
    EXPECT_EQ(PasteboardWriter::logType(both), QStringLiteral("file"));
    // The overload for lists says "multi" even when the list is empty.
    EXPECT_EQ(PasteboardWriter::logType(QList<ClipboardItem>{}), QStringLiteral("multi"));
}

// --- Several files --------------------------------------------------------

TEST_F(PasteboardWriterTest, FilesAreListedInOrderSkippingThoseWithoutUrl)
{
    // The item without a URL sits between two good ones, to show that it leaves no blank line
    // behind. "/b" stays ahead of "/a", so the list is not sorted.
    ClipboardItem lost = file(QStringLiteral("/lost"));
    lost.setFileURL(std::nullopt);
    const PasteboardPayload payload =
        writer().payloadFor(QList<ClipboardItem>{file(QStringLiteral("/b")), lost, file(QStringLiteral("/a"))});
    EXPECT_EQ(payload.types(), (QStringList{kUriList, kGnome}));
    EXPECT_EQ(payload.value(kUriList), QByteArray("file:///b\r\nfile:///a\r\n"));
    EXPECT_EQ(payload.value(kGnome), QByteArray("copy\nfile:///b\nfile:///a"));
}

// An empty list still offers both file formats. The URI list is present with no bytes, and the
// GNOME form keeps the newline after "copy" although no URL follows.
TEST_F(PasteboardWriterTest, EmptyListOffersEmptyFileLists)
{
    const PasteboardPayload payload = writer().payloadFor(QList<ClipboardItem>{});
    EXPECT_EQ(payload.types(), (QStringList{kUriList, kGnome}));
    EXPECT_EQ(payload.value(kUriList), QByteArray());
    EXPECT_EQ(payload.value(kGnome), QByteArray("copy\n"));
}

// --- Several texts --------------------------------------------------------

TEST_F(PasteboardWriterTest, PlainTextsAreJoinedByNewlines)
{
    const PasteboardPayload payload =
        writer().payloadFor(QList<ClipboardItem>{text(QStringLiteral("one")), text(QStringLiteral("two"))});
    EXPECT_EQ(payload.types(), (QStringList{kUtf8, kPlain}));
    EXPECT_EQ(payload.value(kUtf8), QByteArray("one\ntwo"));
}

// Once one text has usable HTML, the whole list gets an HTML form. Parts are joined by a newline:
// HTML is passed on as it is, and an item without it becomes an escaped <p>. A ">" needs no
// escaping in such text and stays.
TEST_F(PasteboardWriterTest, TextsWithHtmlBuildParagraphsForThoseWithout)
{
    const QList<ClipboardItem> items{
        richText(QStringLiteral("bold"), QByteArray("<b>bold</b>"), std::nullopt),
        text(QStringLiteral("a < b & c > d")),
        // HTML that is not UTF-8 is not passed on; the text stands in.
        richText(QStringLiteral("x"), QByteArray("<i>\xff\xfe</i>"), std::nullopt),
    };
    const PasteboardPayload payload = writer().payloadFor(items);
    EXPECT_EQ(payload.types(), (QStringList{kHtml, kUtf8, kPlain}));
    EXPECT_EQ(str(payload.value(kHtml)), QStringLiteral("<b>bold</b>\n<p>a &lt; b &amp; c > d</p>\n<p>x</p>"));
    EXPECT_EQ(payload.value(kUtf8), QByteArray("bold\na < b & c > d\nx"));
}

// The ampersand must be replaced first. "&lt; & <" then becomes "&amp;lt; &amp; <" and finally
// "&amp;lt; &amp; &lt;". In the opposite order the "&" of the new "&lt;" would be escaped again,
// and the last sign would end up as "&amp;lt;".
TEST_F(PasteboardWriterTest, AmpersandIsEscapedBeforeLessThan)
{
    // Both paragraph builders: the joined texts' and the mixed content's.
    const QString tricky = QStringLiteral("&lt; & <");
    const PasteboardPayload texts = writer().payloadFor(
        QList<ClipboardItem>{richText(QStringLiteral("r"), QByteArray("<b>r</b>"), std::nullopt), text(tricky)});
    EXPECT_TRUE(str(texts.value(kHtml)).contains(QStringLiteral("<p>&amp;lt; &amp; &lt;</p>")))
        << str(texts.value(kHtml)).toStdString();

    // The picture moves the text into the mixed HTML, where the paragraph tag carries a style
    // attribute. The text looked for below therefore begins at ">" and not at "<p>".
    const PasteboardPayload mixed = writer().payloadFor(QList<ClipboardItem>{text(tricky), image(1, 1)});
    EXPECT_TRUE(str(mixed.value(kHtml)).contains(QStringLiteral(">&amp;lt; &amp; &lt;</p>")))
        << str(mixed.value(kHtml)).toStdString();
}

TEST_F(PasteboardWriterTest, TextsWithRtfOfferOneRtfDocument)
{
    const QList<ClipboardItem> items{
        richText(QStringLiteral("first"), std::nullopt, QByteArray("{\\rtf1\\ansi{\\fonttbl\\f0 A;}\\f0 first}")),
        text(QStringLiteral("second {x}")),
    };
    const PasteboardPayload payload = writer().payloadFor(items);
    EXPECT_EQ(payload.types(), (QStringList{kRtf, kUtf8, kPlain}));
    // One item lacks RTF, so the document is built from the plain texts.
    const QString rtf = str(payload.value(kRtf));
    EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf1"))) << rtf.toStdString();
    // Paragraphs are separated by \par and a newline. Braces group things in RTF, so those of the
    // text are escaped; the last, unescaped brace closes the document.
    EXPECT_TRUE(rtf.contains(QStringLiteral("first\\par\nsecond \\{x\\}}"))) << rtf.toStdString();
    EXPECT_EQ(payload.value(kUtf8), QByteArray("first\nsecond {x}"));
}

// --- Several images -------------------------------------------------------

TEST_F(PasteboardWriterTest, TwoImagesAreOfferedAsPrivatePngFiles)
{
    const ClipboardItem a = image(2, 2, Qt::red);
    const ClipboardItem b = image(3, 1, Qt::blue);
    const PasteboardPayload payload = writer().payloadFor(QList<ClipboardItem>{a, b});

    EXPECT_EQ(payload.types(), (QStringList{kUriList, kGnome}));
    // Both URLs are predicted from the item ids, in list order, and each is followed by CR LF.
    const QByteArray expected = QUrl::fromLocalFile(tempPathOf(a)).toEncoded() + "\r\n"
        + QUrl::fromLocalFile(tempPathOf(b)).toEncoded() + "\r\n";
    EXPECT_EQ(payload.value(kUriList), expected);

    // The folder is open to its owner alone (0700) and each picture can be read and written by the
    // owner alone (0600). The execute bit on the folder is what allows entering it.
    EXPECT_EQ(modeOf(tempDir()), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const ClipboardItem& item : {a, b}) {
        const QString path = tempPathOf(item);
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("Quorvane_paste_")));
        EXPECT_EQ(modeOf(path), QFile::ReadOwner | QFile::WriteOwner) << path.toStdString();
        EXPECT_EQ(QImage(path).size(), item.image.size());
    }
}

// A list holding one picture is offered as PNG, like a single item, because a file list needs at
// least two files. Unlike the overload for one item, the list path has already written the
// temporary file by then.
TEST_F(PasteboardWriterTest, OneImageAmongImagesIsWrittenAsPngAndStillAsFile)
{
    const ClipboardItem only = image(6, 4);
    const PasteboardPayload payload = writer().payloadFor(QList<ClipboardItem>{only});
    EXPECT_EQ(payload.types(), (QStringList{kPng}));
    EXPECT_EQ(QImage::fromData(*payload.value(kPng), "PNG").size(), QSize(6, 4));
    EXPECT_EQ(tempFiles(), (QStringList{TemporaryImageFiles::fileName(only.id)}));
}

TEST_F(PasteboardWriterTest, ImageWithItsOwnFileIsOfferedByThatFile)
{
    ClipboardItem shot = image(2, 2);
    // The URL is used as it stands, so no temporary copy is made for this picture. The two URLs
    // together still reach the number needed for a file list.
    shot.setFileURL(QUrl::fromLocalFile(QStringLiteral("/home/u/shot.png")));
    const ClipboardItem other = image(1, 1);
    const PasteboardPayload payload = writer().payloadFor(QList<ClipboardItem>{shot, other});
    EXPECT_EQ(str(payload.value(kGnome)),
              QStringLiteral("copy\nfile:///home/u/shot.png\n") + QUrl::fromLocalFile(tempPathOf(other)).toString());
    EXPECT_EQ(tempFiles(), (QStringList{TemporaryImageFiles::fileName(other.id)}));
}

TEST_F(PasteboardWriterTest, UnwritableTemporaryFolderOffersNoFile)
{
    // A regular file where the folder should be: every write fails, also
    // for a user (such as root) whom permissions would not stop.
    const QString blocked = m_dir.path() + QStringLiteral("/blocked");
    QFile blocker(blocked);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The blocked path itself is the temporary folder, so the folder cannot be created and no
    // picture gets a file.
    const PasteboardWriter failing(blocked);

    const ClipboardItem a = image(2, 2, Qt::red);
    const ClipboardItem b = image(2, 2, Qt::blue);
    // Fewer than two files: the first picture as an image instead.
    const PasteboardPayload images = failing.payloadFor(QList<ClipboardItem>{a, b});
    EXPECT_EQ(images.types(), (QStringList{kPng}));
    // The picture offered is the first item's. Red and blue have the same size, so only the
    // encoded bytes tell them apart.
    EXPECT_EQ(images.value(kPng), a.image.pngData());

    // With a real file beside it, only the real file is listed.
    const PasteboardPayload mixed = failing.payloadFor(QList<ClipboardItem>{file(QStringLiteral("/f")), a});
    EXPECT_EQ(mixed.value(kUriList), QByteArray("file:///f\r\n"));

    // Nothing to offer at all: the clipboard is left empty.
    ClipboardItem lost = file(QStringLiteral("/x"));
    lost.setFileURL(std::nullopt);
    // Unlike an empty list, this one offers no format at all. The fallback to a PNG shown above
    // was for a list of pictures only; here a file item is in the list.
    EXPECT_TRUE(failing.payloadFor(QList<ClipboardItem>{a, lost}).formats.isEmpty());
}

// --- Mixed ----------------------------------------------------------------

TEST_F(PasteboardWriterTest, FilesAndImagesAreListedInItemOrder)
{
    // A picture beside files is listed by its temporary file, in its own place between the two.
    const ClipboardItem pic = image(2, 2);
    const PasteboardPayload payload =
        writer().payloadFor(QList<ClipboardItem>{file(QStringLiteral("/one")), pic, file(QStringLiteral("/two"))});
    EXPECT_EQ(payload.types(), (QStringList{kUriList, kGnome}));
    EXPECT_EQ(payload.value(kUriList),
              "file:///one\r\n" + QUrl::fromLocalFile(tempPathOf(pic)).toEncoded() + "\r\nfile:///two\r\n");
}

// The text's newline becomes <br> in the HTML but stays a newline in the plain text, where the
// picture leaves no trace. The picture is embedded as a base64 data URL, so no temporary file is
// needed.
TEST_F(PasteboardWriterTest, TextAndImageBecomeHtmlWithInlinePicture)
{
    const ClipboardItem pic = image(7, 5);
    const PasteboardPayload payload =
        writer().payloadFor(QList<ClipboardItem>{text(QStringLiteral("caption\nline 2")), pic});

    EXPECT_EQ(payload.types(), (QStringList{kHtml, kUtf8, kPlain}));
    EXPECT_EQ(payload.value(kUtf8), QByteArray("caption\nline 2"));
    const QString expected = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>"
                                            "<p style=\"margin:0\">caption<br>line 2</p>"
                                            "<img src=\"data:image/png;base64,")
        + QString::fromLatin1(pic.image.pngData().toBase64())
        + QStringLiteral("\" width=\"7\" height=\"5\" /><br></body></html>");
    EXPECT_EQ(str(payload.value(kHtml)), expected);
    EXPECT_TRUE(tempFiles().isEmpty());
}

// With text in the list, pictures go into the HTML and files into the file lists, so the picture
// appears in neither URL list. The size attributes come from imageSize, not from the 3 by 3
// pixels: 1.9 by 2.99 gives 1 by 2, where rounding would give 2 by 3.
TEST_F(PasteboardWriterTest, TextWithFilesAddsTheFileLists)
{
    ClipboardItem pic = image(3, 3);
    pic.setImageSize(QSizeF(1.9, 2.99)); // sizes are truncated, not rounded
    ClipboardItem lost = file(QStringLiteral("/lost"));
    lost.setFileURL(std::nullopt);
    const PasteboardPayload payload = writer().payloadFor(
        QList<ClipboardItem>{file(QStringLiteral("/a")), text(QStringLiteral("t")), lost, pic, file(QStringLiteral("/b"))});

    EXPECT_EQ(payload.types(), (QStringList{kHtml, kUtf8, kPlain, kUriList, kGnome}));
    EXPECT_EQ(payload.value(kUtf8), QByteArray("t"));
    EXPECT_EQ(payload.value(kUriList), QByteArray("file:///a\r\nfile:///b\r\n"));
    const QString html = str(payload.value(kHtml));
    EXPECT_TRUE(html.contains(QStringLiteral("width=\"1\" height=\"2\""))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("/a"))) << "files add nothing to the HTML";
}

// --- Sweep ----------------------------------------------------------------

TEST_F(PasteboardWriterTest, SweepRemovesOnlyPastedAndDraggedPictures)
{
    const ClipboardItem a = image(1, 1);
    // Called for its side effect alone: two pictures are written as files and the payload is
    // dropped.
    writer().payloadFor(QList<ClipboardItem>{a, image(1, 1)});
    ASSERT_TRUE(TemporaryImageFiles(tempDir(), TemporaryImageFiles::Purpose::drag).write(a));
    // A folder whose name has the right start and ending, to show that the sweep takes regular
    // files only.
    QDir(tempDir()).mkdir(QStringLiteral("Quorvane_paste_folder.png"));
    // Near misses: the right start with a wrong ending, the right ending without the start, and a
    // name with neither.
    for (const char* name : {"Quorvane_paste_.pngx", "other.png", "qvhistory-export-1"}) {
        QFile f(tempDir() + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Two pasted pictures, one dragged and three others; the folder is not counted. Item "a" was
    // written for both purposes, so six also shows that the two names differ. With one shared name
    // there would be five.
    ASSERT_EQ(tempFiles().size(), 6);

    PasteboardWriter::sweepTemporaryFiles(tempDir());
    EXPECT_EQ(tempFiles(), (QStringList{QStringLiteral("Quorvane_paste_.pngx"), QStringLiteral("other.png"),
                                        QStringLiteral("qvhistory-export-1")}));
    EXPECT_TRUE(QFileInfo(tempDir() + QStringLiteral("/Quorvane_paste_folder.png")).isDir());
}
