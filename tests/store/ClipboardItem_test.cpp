/*
 * Pins down how a history item is built from text, a picture or a file, and the helpers that give
 * it its names and previews. Several tests run a table of inputs against expected values, with the
 * label or input printed on failure. The makers lean on those helpers: a file item's preview is
 * its shortened file name, a picture's is what imagePreview() gives. Shortened names hold a date,
 * so their tests pass in a fixed clock. Nothing here needs a store or a clipboard; the file test
 * alone writes to the disk.
 */
#include "platform/Clock.h"
#include "store/ClipboardItem.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using namespace quorvane;

namespace {

// Noon local time, so the date in generated names is the same in any zone.
ManualClock fixedDay()
{
    return ManualClock(QDateTime(QDate(2025, 3, 1), QTime(12, 0)).toUTC());
}

// count is the number of units, not of QChars: a unit may be a whole emoji sequence of several
// UTF-16 units.
QString repeated(const QString& unit, int count)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out += unit;
    return out;
}

} // namespace

TEST(LastPathComponentTest, TakesTheNameAfterTheLastSlash)
{
    // Slashes at the end are dropped before the name is taken. A path of nothing but slashes gives
    // a single one, and an empty path stays empty.
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/home/ada/notes.txt", "notes.txt"}, {"/home/ada/Photos/", "Photos"}, {"/home/ada/Photos///", "Photos"},
        {"notes.txt", "notes.txt"},           {"/", "/"},                      {"///", "/"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lastPathComponent(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

struct SanitizeCase {
    const char* label;
    QString name;
    QString expectedPattern; // full match; empty: the name comes back unchanged
};

class SanitizedFileNameTest : public ::testing::TestWithParam<SanitizeCase> {};

TEST_P(SanitizedFileNameTest, ShortensOnlyOverLongNames)
{
    const SanitizeCase& c = GetParam();
    const ManualClock clock = fixedDay();
    // The limit of 60 takes in the extension: 56 letters and .txt make 60 and stay, 57 make 61 and
    // are replaced.
    const QString result = sanitizedFileName(c.name, 60, clock);
    if (c.expectedPattern.isEmpty()) {
        EXPECT_EQ(result, c.name);
    } else {
        // Anchored at both ends, so that nothing may stand before or after the expected name.
        const QRegularExpression pattern(QStringLiteral("^") + c.expectedPattern + QStringLiteral("$"));
        EXPECT_TRUE(pattern.match(result).hasMatch()) << result.toStdString();
    }
}

// Six characters either way, since the minus sign of a negative hash takes the place of one digit.
static const QString hash6 = QStringLiteral("(-[0-9a-f]{5}|[0-9a-f]{6})");

// An extension keeps its own case, yet is compared without it: .JPEG gives an image name. A dot at
// the very start or the very end opens no extension, so those names end with the hash. In the last
// case the slash, colon and question mark stay, as a short name is not changed at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, SanitizedFileNameTest,
    ::testing::Values(
        SanitizeCase{"exactly60", repeated("a", 56) + ".txt", {}},
        SanitizeCase{"sixtyOne", repeated("a", 57) + ".txt", "file_2025-03-01_" + hash6 + "\\.txt"},
        SanitizeCase{"pdfKeepsCase", repeated("b", 66) + ".PDF", "file_2025-03-01_" + hash6 + "\\.PDF"},
        SanitizeCase{"jpegIsImage", repeated("c", 65) + ".JPEG", "image_2025-03-01_" + hash6 + "\\.JPEG"},
        SanitizeCase{"svgIsImage", repeated("c", 66) + ".svg", "image_2025-03-01_" + hash6 + "\\.svg"},
        SanitizeCase{"heicIsNotInTheImageList", repeated("c", 65) + ".heic", "file_2025-03-01_" + hash6 + "\\.heic"},
        SanitizeCase{"noDot", repeated("d", 70), "file_2025-03-01_" + hash6},
        SanitizeCase{"hiddenFileHasNoExtension", "." + repeated("e", 69), "file_2025-03-01_" + hash6},
        SanitizeCase{"trailingDot", repeated("f", 69) + ".", "file_2025-03-01_" + hash6},
        // 60 user-perceived characters, 116 UTF-16 units: still short enough.
        SanitizeCase{"combiningMarksCountOnce", repeated(QStringLiteral("e\u0301"), 56) + ".txt", {}},
        SanitizeCase{"shortNameUntouched", QStringLiteral("a/b:c?.txt"), {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SanitizedFileNameTest, HashTextIsBase16CutToSixWithSignKept)
{
    // The sign is written first and then the whole is cut: -123456789 in base 16 becomes -12345.
    // The smallest qint64 has no positive counterpart in its type, so it must not simply be
    // negated on the way; its digits are an 8 and fifteen zeros. A short hash is not padded: abc
    // stays abc.
    const struct {
        qint64 hash;
        const char* text;
    } cases[] = {
        {-0x123456789LL, "-12345"},
        {0x1a2b3c4d5eLL, "1a2b3c"},
        {std::numeric_limits<qint64>::min(), "-80000"},
        {0xabcLL, "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortHashText(c.hash), QLatin1String(c.text)) << c.hash;
}

TEST(SanitizedFileNameTest, NegativeHashesOfRealNamesGiveDashAndFiveDigits)
{
    // Roughly half of all names hash below zero; make sure one does here.
    const ManualClock clock = fixedDay();
    const QRegularExpression negative(QStringLiteral("^file_2025-03-01_-[0-9a-f]{5}\\.bin$"));
    bool sawNegative = false;
    // Each name has at least 61 letters, so each is shortened, and the loop ends at the first
    // negative hash.
    for (int i = 0; i < 200 && !sawNegative; ++i) {
        const QString result = sanitizedFileName(repeated("g", 61) + QString::number(i) + ".bin", 60, clock);
        sawNegative = negative.match(result).hasMatch();
    }
    EXPECT_TRUE(sawNegative);
}

TEST(ClipboardItemTest, TextPreviewCutsAfter200CharactersThenTrims)
{
    // In cutBeforeTrim 195 spaces and the first five letters fill the 200 characters; trimming
    // then leaves abcde, and fghij is lost. The emoji rows count what a reader sees as one sign,
    // however many code points it takes, so the cut does not split a flag or a family.
    const struct {
        const char* label;
        QString text;
        QString preview;
    } cases[] = {
        {"long", repeated("a", 250), repeated("a", 200)},
        {"trimmed", QStringLiteral(" \n\thello world\r\n "), QStringLiteral("hello world")},
        // The cut comes first: later text never makes it in after trimming.
        {"cutBeforeTrim", repeated(" ", 195) + "abcdefghij", QStringLiteral("abcde")},
        // A base letter and its combining accent are one character.
        {"combining", repeated("a", 199) + QStringLiteral("e\u0301zz"), repeated("a", 199) + QStringLiteral("e\u0301")},
        // An emoji with a skin-tone modifier is one character of 4 UTF-16 units.
        {"emojiModifier", repeated(QStringLiteral("\U0001F44D\U0001F3FD"), 201),
         repeated(QStringLiteral("\U0001F44D\U0001F3FD"), 200)},
        {"flags", repeated(QStringLiteral("\U0001F1E9\U0001F1EA"), 205), repeated(QStringLiteral("\U0001F1E9\U0001F1EA"), 200)},
        {"zwjFamily", repeated(QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"), 201),
         repeated(QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"), 200)},
        {"empty", QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClipboardItem::textPreview(c.text), c.preview) << c.label;
}

TEST(ClipboardItemTest, ImagePreviewTruncatesSizes)
{
    EXPECT_EQ(ClipboardItem::imagePreview(QSizeF(1440.9, 900.2)), QStringLiteral("Image \u2014 1440 \u00D7 900"));
    EXPECT_EQ(ClipboardItem::imagePreview(QSizeF(1, 0.5)), QStringLiteral("Image \u2014 1 \u00D7 0"));
}

TEST(ClipboardItemTest, EqualityIsByIdOnly)
{
    ClipboardItem a = ClipboardItem::makeText(QStringLiteral("one"));
    // A copy keeps the id and stays equal with another text and label, while a new item with the
    // same text has an id of its own.
    ClipboardItem b = a;
    b.content = QStringLiteral("two");
    b.setCustomLabel(QStringLiteral("label"));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(ClipboardItem::makeText(QStringLiteral("one")) == a);
}

// The rarely set fields live apart from the item; a copy still owns its
// own, whether it is copied, assigned or moved.
TEST(ClipboardItemTest, CopiesOwnTheirRarelySetFields)
{
    ClipboardItem original = ClipboardItem::makeText(QStringLiteral("one"));
    original.setCustomLabel(QStringLiteral("label"));
    original.setTranslation(QStringLiteral("uno"));
    original.setInlineCodeSegments(QStringList{QStringLiteral("a")});
    original.setFileSize(7);
    QImage icon(4, 4, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    original.setFileIcon(icon);

    ClipboardItem copy = original;
    copy.setCustomLabel(QStringLiteral("changed"));
    copy.setTranslation(std::nullopt);
    // Reads the list out of the copy and sets a longer one; the original's list must not grow with
    // it.
    copy.setInlineCodeSegments(*copy.inlineCodeSegments() + QStringList{QStringLiteral("b")});
    copy.setFileSize(8);
    copy.setFileIcon(QImage());
    copy.setThumbnail(icon);
    EXPECT_EQ(original.customLabel(), QStringLiteral("label"));
    EXPECT_EQ(original.translation(), QStringLiteral("uno"));
    EXPECT_EQ(original.inlineCodeSegments(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(original.fileSize(), 7);
    EXPECT_EQ(original.fileIcon().image(), icon);
    EXPECT_TRUE(original.thumbnail().isNull());
    EXPECT_TRUE(copy.fileIcon().isNull());
    EXPECT_TRUE(copy.fileIcon().image().isNull());

    ClipboardItem assigned = ClipboardItem::makeText(QStringLiteral("two"));
    assigned.setTranslation(QStringLiteral("dos"));
    // The copy has no translation, so assigning it must also take away dos instead of keeping what
    // the copy lacks.
    assigned = copy;
    EXPECT_FALSE(assigned.translation());
    EXPECT_EQ(assigned.customLabel(), QStringLiteral("changed"));
    EXPECT_EQ(assigned.thumbnail().size(), QSize(4, 4));
    // Now the other direction: changing the target must leave the source of the assignment as it
    // was.
    assigned.setCustomLabel(std::nullopt);
    assigned.setThumbnail(QImage());
    EXPECT_EQ(copy.customLabel(), QStringLiteral("changed"));
    EXPECT_EQ(copy.thumbnail().image(), icon);

    // copy is not read after this; what it held must have gone over to moved.
    const ClipboardItem moved = std::move(copy);
    EXPECT_EQ(moved.inlineCodeSegments(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(moved.fileSize().value_or(0), 8);
    EXPECT_EQ(moved.thumbnail().image(), icon);
}

TEST(ClipboardItemTest, NewTextItemHasEmptyCountersAndNoCategory)
{
    const ClipboardItem item = ClipboardItem::makeText(QStringLiteral("  hi  "));
    EXPECT_TRUE(item.isText());
    EXPECT_EQ(item.content, QStringLiteral("  hi  "));
    EXPECT_EQ(item.preview, QStringLiteral("hi"));
    EXPECT_EQ(item.mergedCount, 0);
    EXPECT_EQ(item.suggestUseCount, 0);
    EXPECT_FALSE(item.category);
    EXPECT_FALSE(item.id.isNull());
    EXPECT_NE(ClipboardItem::makeText(QStringLiteral("x")).id, item.id);
}

TEST(ClipboardItemTest, ImageItemThumbnailFitsBoxAndIsNeverEnlarged)
{
    // The box is 120 by 120 and the proportions stay: 1200 by 600 shrinks to a tenth, 300 by 1200
    // to 30 by 120. 80 by 40 already fits and is kept.
    const struct {
        QSize size;
        QSize thumb;
    } cases[] = {{{1200, 600}, {120, 60}}, {{80, 40}, {80, 40}}, {{300, 1200}, {30, 120}}};
    for (const auto& c : cases) {
        QImage picture(c.size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const ClipboardItem item = ClipboardItem::makeImage(ImageHandle::fromImage(picture));
        EXPECT_TRUE(item.isImage);
        EXPECT_EQ(item.content, QString());
        EXPECT_EQ(item.imageSize(), QSizeF(c.size));
        EXPECT_EQ(item.listThumbnail().size(), c.thumb);
        EXPECT_EQ(item.preview, ClipboardItem::imagePreview(QSizeF(c.size)));
    }
}

TEST(ClipboardItemTest, FileItemReadsSizeAndIconAndShortensName)
{
    QTemporaryDir dir;
    const QString longName = repeated("n", 70) + ".PDF";
    const QString path = dir.filePath(longName);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1234, 'x'));
    // Closed before the item is made, so that all 1234 bytes are written out when the size is
    // read.
    file.close();

    const ClipboardItem item = ClipboardItem::makeFile(QUrl::fromLocalFile(path));
    EXPECT_TRUE(item.isFile);
    // content keeps the full path, by which the file can be found; only the shown name is
    // shortened.
    EXPECT_EQ(item.content, path);
    ASSERT_TRUE(item.fileName());
    EXPECT_TRUE(item.fileName()->startsWith(QStringLiteral("file_")));
    EXPECT_TRUE(item.fileName()->endsWith(QStringLiteral(".PDF")));
    EXPECT_EQ(item.preview, *item.fileName());
    EXPECT_EQ(item.fileSize(), 1234);
    EXPECT_EQ(item.fileIcon().size(), QSize(32, 32));
    EXPECT_EQ(item.listThumbnail(), item.fileIcon());
}

TEST(ClipboardItemTest, UuidTextIsUpperCaseWithoutBraces)
{
    const QUuid id = QUuid::fromString(QStringLiteral("{6f9619ff-8b86-d011-b42d-00c04fc964ff}"));
    // QUuid's own text form is lower case and in braces, so both have to be changed.
    EXPECT_EQ(uuidText(id), QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
}
