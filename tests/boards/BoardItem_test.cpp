// Board items and boards as the library file and the archive carry them:
// what is written, what reads, what makes a record fail, and the one-line
// preview rows show.
#include "boards/Board.h"
#include "boards/BoardItem.h"
#include "boards/InternetDate.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// In the form in which ids are written: upper case, without braces. The first test reads the same
// id in lower case to show that the case is normalized.
const QString kId = QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427");

// Text that is not valid JSON gives an empty object here and no error. Keep the literals well
// formed, or a case that expects a failed read would pass for the wrong reason.
QJsonObject object(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

std::optional<BoardItem> readItem(const char* json) { return BoardItem::fromJson(object(json)); }

TEST(BoardItemJson, OnlyIdAndLabelReadAsAnEmptyTextAndGainTypeAndContentWhenWritten)
{
    const auto item = readItem(R"({"id":"1b4e28ba-2fa1-11d2-883f-0016d3cca427","label":"L"})");
    // Stops the test at a failed read, as the lines below dereference the optional.
    ASSERT_TRUE(item);
    EXPECT_EQ(item->type, BoardItemType::text);
    EXPECT_EQ(item->content, QString());
    // Tests whether each optional is set, not what it holds: a file size of 0 or an empty label
    // would count as present and fail here.
    EXPECT_FALSE(item->assetFilename || item->mimeType || item->fileSize || item->customLabel);
    const QJsonObject written = item->toJson();
    // `QJsonObject::keys` returns the keys sorted, so the expected list is alphabetical. It also
    // shows that unset optionals write no key at all, not even a null.
    EXPECT_EQ(written.keys(), (QStringList{"content", "id", "label", "type"}));
    EXPECT_EQ(written.value("id").toString(), kId); // upper case, whatever was read
    EXPECT_EQ(written.value("type").toString(), "text");
    EXPECT_EQ(written.value("content").toString(), "");
}

TEST(BoardItemJson, AnAssetItemKeepsEveryFieldThroughAWriteAndARead)
{
    BoardItem item;
    item.type = BoardItemType::video;
    item.label = "clip";
    item.assetFilename = "A.mov";
    item.mimeType = "video/quicktime";
    item.fileSize = 5'000'000'000LL; // beyond 32 bits
    // Set but empty, which must not come back as unset; the equality below would notice the
    // difference.
    item.customLabel = "";
    const QJsonObject written = item.toJson();
    // The size has to be written as a JSON number, because a size given as a string does not read.
    // A double holds whole numbers exactly up to 2^53, so this value loses nothing.
    EXPECT_TRUE(written.value("fileSize").isDouble());
    // `fromJson` returns an optional, and an empty one never equals an item, so a failed read
    // fails here too.
    EXPECT_EQ(BoardItem::fromJson(written), item);
}

// `name` becomes part of the test's name through the lambda at the end of the table, so it must be
// unique and made of letters and digits only.
struct ItemCase {
    const char* name;
    const char* json;
    bool reads;
};

class BoardItemReading : public ::testing::TestWithParam<ItemCase> {};

TEST_P(BoardItemReading, ReadsOrFailsAsTheFormatSays)
{
    EXPECT_EQ(readItem(GetParam().json).has_value(), GetParam().reads) << GetParam().json;
}

// Null counts as absent for `type` and the other optional keys, but not for `label`, which is
// required. A value of the wrong kind fails the whole item and is not replaced by a default: size
// "12", size 1.5 and content 3 are all refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoardItemReading,
    ::testing::Values(
        ItemCase{"NullType", R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","label":"a","type":null})", true},
        ItemCase{"NullOptionals", R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","label":"a","content":null,"assetFilename":null,"mimeType":null,"fileSize":null,"customLabel":null})", true},
        ItemCase{"UnknownKeyIgnored", R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","label":"a","extra":[1]})", true},
        ItemCase{"UnknownType", R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","label":"a","type":"audio"})", false},
        ItemCase{"TypeInOtherCase", R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","label":"a","type":"Text"})", false},
        ItemCase{"NoId", R"({"label":"a"})", false},
        ItemCase{"BadId", R"({"id":"not-a-uuid","label":"a"})", false},
        ItemCase{"BracedId", R"({"id":"{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}","label":"a"})", false},
        ItemCase{"NoLabel", R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427"})", false},
        ItemCase{"NullLabel", R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","label":null})", false},
        ItemCase{"SizeAsString", R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","label":"a","fileSize":"12"})", false},
        ItemCase{"SizeWithFraction", R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","label":"a","fileSize":1.5})", false},
        ItemCase{"ContentAsNumber", R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","label":"a","content":3})", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct PreviewCase {
    const char* name;
    BoardItem item;
    QString expected;
};

// Sets only the content and relies on the default type being text.
BoardItem text(const QString& content)
{
    BoardItem item;
    item.content = content;
    return item;
}

// Leaves the content empty, so the preview has only the type, the file name and the size to work
// from. Both optionals can be left out, to reach the fallback to the name of the kind.
BoardItem asset(BoardItemType type, std::optional<QString> filename, std::optional<qint64> size)
{
    BoardItem item;
    item.type = type;
    item.assetFilename = filename;
    item.fileSize = size;
    return item;
}

class BoardItemPreview : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(BoardItemPreview, ShowsTheFirstWordyLineOrTheAssetKind)
{
    EXPECT_EQ(GetParam().item.preview(), GetParam().expected);
}

// In the first case the lines "" and " \t" are skipped as blank, and "  word" is returned with its
// leading spaces. The perceived-character case has 61 of them in 62 code units, as its first is an
// e plus a combining accent; 60 remain, which is that pair and 59 more. The expected size is built
// with `QLocale`, so the case holds whatever decimal sign the machine uses.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoardItemPreview,
    ::testing::Values(
        PreviewCase{"FirstLineWithWordsAsItStands", text("\n\n \t\n  word\nnext"), "  word"},
        PreviewCase{"CrLfGivesAnEmptyLineBetween", text("\r\nsecond"), "second"},
        PreviewCase{"OnlyBlanksGiveTheContentItself", text(" \n  \n"), " \n  \n"},
        PreviewCase{"CutAt60WithoutEllipsis", text(QString(75, 'x')), QString(60, 'x')},
        // One perceived character each, however many code points.
        PreviewCase{"CountsPerceivedCharacters", text(QString(61, QChar(0x00E9)).replace(0, 1, QStringLiteral("e\u0301"))),
                    QStringLiteral("e\u0301") + QString(59, QChar(0x00E9))},
        PreviewCase{"ImageByExtension", asset(BoardItemType::image, "A.png", std::nullopt), "PNG"},
        PreviewCase{"ImageWithSize", asset(BoardItemType::image, "A.png", 2500),
                    "PNG \u00B7 " + QLocale().formattedDataSize(2500, 1, QLocale::DataSizeSIFormat)},
        PreviewCase{"FileWithoutExtension", asset(BoardItemType::file, "ABC", std::nullopt), "File"},
        PreviewCase{"VideoWithoutName", asset(BoardItemType::video, std::nullopt, std::nullopt), "Video"},
        PreviewCase{"ImageWithoutName", asset(BoardItemType::image, std::nullopt, std::nullopt), "Image"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each comparison changes one field on a fresh copy of `a`, so each inequality has a single cause.
// The first check relies on a copy keeping the id.
TEST(BoardItemEquality, EveryFieldCounts)
{
    BoardItem a = text("same");
    BoardItem b = a;
    EXPECT_EQ(a, b);
    b.customLabel = "mine";
    EXPECT_NE(a, b);
    BoardItem c = a;
    c.id = QUuid::createUuid();
    EXPECT_NE(a, c);
}

// --- Boards -----------------------------------------------------------------

TEST(BoardJson, OptionalKeysReadAsTheirDefaultsAndWriteBackAsTheFormatSays)
{
    // Leaves `isPinned` out and gives `accentColor` as null, so both ways of omitting an optional
    // key are read. The two dates use different offsets.
    const auto board = Board::fromJson(object(
        R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","name":"N","items":[],
            "createdAt":"2025-01-02T03:04:05Z","updatedAt":"2025-01-02T03:04:06+01:00","accentColor":null})"));
    ASSERT_TRUE(board);
    EXPECT_FALSE(board->isPinned);
    EXPECT_FALSE(board->accentColor);
    // 03:04:06 at one hour ahead of UTC is 02:04:06 UTC; the offset is applied and not dropped.
    EXPECT_EQ(board->updatedAt, QDateTime(QDate(2025, 1, 2), QTime(2, 4, 6), Qt::UTC));
    const QJsonObject written = board->toJson();
    // The two optional keys are written differently: `isPinned` appears even when false, while an
    // unset `accentColor` is left out.
    EXPECT_EQ(written.keys(), (QStringList{"createdAt", "id", "isPinned", "items", "name", "updatedAt"}));
    // Compared as a JSON value because a missing key would also give false through `toBool`.
    EXPECT_EQ(written.value("isPinned"), QJsonValue(false));
    EXPECT_EQ(written.value("updatedAt").toString(), "2025-01-02T02:04:06Z");
}

// Has no expected result, unlike `ItemCase`, because each of these records must fail.
struct BoardCase {
    const char* name;
    const char* json;
};

class BoardReadingFails : public ::testing::TestWithParam<BoardCase> {};

TEST_P(BoardReadingFails, TheRecordDoesNotRead)
{
    EXPECT_FALSE(Board::fromJson(object(GetParam().json))) << GetParam().json;
}

// Each record has one defect and is otherwise valid, so the failure can be put down to that
// defect; keep to this when adding rows. "BadItem" shows that a single unreadable item fails the
// whole board and is not skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoardReadingFails,
    ::testing::Values(
        BoardCase{"UnknownColour", R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","name":"N","items":[],"createdAt":"2025-01-02T03:04:05Z","updatedAt":"2025-01-02T03:04:05Z","accentColor":"magenta"})"},
        BoardCase{"ColourInOtherCase", R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","name":"N","items":[],"createdAt":"2025-01-02T03:04:05Z","updatedAt":"2025-01-02T03:04:05Z","accentColor":"Blue"})"},
        BoardCase{"FractionalSeconds", R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","name":"N","items":[],"createdAt":"2025-01-02T03:04:05.250Z","updatedAt":"2025-01-02T03:04:05Z"})"},
        BoardCase{"NoName", R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","items":[],"createdAt":"2025-01-02T03:04:05Z","updatedAt":"2025-01-02T03:04:05Z"})"},
        BoardCase{"NoItems", R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","name":"N","createdAt":"2025-01-02T03:04:05Z","updatedAt":"2025-01-02T03:04:05Z"})"},
        BoardCase{"BadItem", R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","name":"N","items":[{"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","label":"a","type":"audio"}],"createdAt":"2025-01-02T03:04:05Z","updatedAt":"2025-01-02T03:04:05Z"})"},
        BoardCase{"PinnedAsString", R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","name":"N","items":[],"createdAt":"2025-01-02T03:04:05Z","updatedAt":"2025-01-02T03:04:05Z","isPinned":"yes"})"},
        BoardCase{"DateAsNumber", R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","name":"N","items":[],"createdAt":1,"updatedAt":"2025-01-02T03:04:05Z"})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InternetDate, WritesWholeSecondsInUtcWithZ)
{
    // 10:05:00.999 at an offset of 3600 seconds is 09:05:00.999 UTC. The milliseconds are cut off
    // and not rounded, which would have given 09:05:01.
    const QDateTime withMillis = QDateTime(QDate(2026, 1, 31), QTime(10, 5, 0, 999), Qt::OffsetFromUTC, 3600);
    EXPECT_EQ(InternetDate::toString(withMillis), "2026-01-31T09:05:00Z");
    // The separator must be a T, so a space is refused.
    EXPECT_FALSE(InternetDate::fromString("2026-01-31 09:05:00Z"));
    // A day that does not exist is refused and not carried over into March.
    EXPECT_FALSE(InternetDate::fromString("2026-02-30T09:05:00Z"));
}

} // namespace
