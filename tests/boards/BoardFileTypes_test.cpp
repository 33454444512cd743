// How a file added to a board is sorted by its extension, and the MIME type
// its item keeps.
#include "boards/BoardFileTypes.h"

#include <gtest/gtest.h>

using namespace quorvane;
using Category = BoardFileTypes::Category;

namespace {

// One row of the table that drives the test below. The two string fields treat null differently:
// `extension` is always a real string, which may be empty, while a null `mime` changes what the
// test expects and not only the text it compares with.
struct FileTypeCase {
    const char* extension;
    Category category;
    const char* mime; // nullptr: the table has no row
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the same
// namespace as `FileTypeCase`. Without it a failing row would be printed as the raw bytes of the
// struct. The quotes keep the row with the empty extension visible as "".
void PrintTo(const FileTypeCase& c, std::ostream* os)
{
    *os << '"' << c.extension << '"';
}

// The fixture holds no state, since the functions under test are static. Its parameterized tests
// run under the name `Table/FileTypes`, so the plain `TEST` at the end can use the same suite name
// with a different fixture class.
class FileTypes : public ::testing::TestWithParam<FileTypeCase> {};

TEST_P(FileTypes, SortsTheExtensionAndNamesItsMimeType)
{
    const FileTypeCase& c = GetParam();
    const QString extension = QString::fromLatin1(c.extension);
    EXPECT_EQ(BoardFileTypes::category(extension), c.category);
    // The optional is kept whole, so that "no MIME type" stays distinct from an empty string.
    const std::optional<QString> mime = BoardFileTypes::mimeType(extension);
    // A missing row needs its own branch: `fromLatin1` turns a null pointer into a null QString,
    // and an optional holding that is not equal to `std::nullopt`. The "svg" row, for example,
    // takes the else branch.
    if (c.mime)
        EXPECT_EQ(mime, QString::fromLatin1(c.mime));
    else
        EXPECT_EQ(mime, std::nullopt);
}

// Every row of the MIME table, the extensions without one, and letter case:
// the category compares the extension as given, the MIME lookup ignores case.
INSTANTIATE_TEST_SUITE_P(
    Table, FileTypes,
    ::testing::Values(
        FileTypeCase{"png", Category::image, "image/png"}, FileTypeCase{"jpg", Category::image, "image/jpeg"},
        FileTypeCase{"jpeg", Category::image, "image/jpeg"}, FileTypeCase{"gif", Category::image, "image/gif"},
        FileTypeCase{"heic", Category::image, "image/heic"}, FileTypeCase{"heif", Category::image, "image/heif"},
        FileTypeCase{"webp", Category::image, "image/webp"}, FileTypeCase{"tiff", Category::image, "image/tiff"},
        FileTypeCase{"tif", Category::image, "image/tiff"}, FileTypeCase{"bmp", Category::image, "image/bmp"},
        FileTypeCase{"mov", Category::video, "video/quicktime"}, FileTypeCase{"mp4", Category::video, "video/mp4"},
        FileTypeCase{"m4v", Category::video, "video/mp4"}, FileTypeCase{"avi", Category::video, "video/x-msvideo"},
        FileTypeCase{"mkv", Category::video, "video/x-matroska"}, FileTypeCase{"webm", Category::video, "video/webm"},
        FileTypeCase{"pdf", Category::other, "application/pdf"}, FileTypeCase{"zip", Category::other, "application/zip"},
        FileTypeCase{"doc", Category::other, "application/msword"},
        FileTypeCase{"docx", Category::other,
                     "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        FileTypeCase{"xls", Category::other, "application/vnd.ms-excel"},
        FileTypeCase{"xlsx", Category::other, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        FileTypeCase{"ppt", Category::other, "application/vnd.ms-powerpoint"},
        FileTypeCase{"pptx", Category::other,
                     "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        FileTypeCase{"txt", Category::text, "text/plain"}, FileTypeCase{"md", Category::text, "text/markdown"},
        FileTypeCase{"rtf", Category::text, "application/rtf"}, FileTypeCase{"csv", Category::text, "text/csv"},
        FileTypeCase{"json", Category::other, "application/json"}, FileTypeCase{"xml", Category::other, "application/xml"},
        FileTypeCase{"html", Category::other, "text/html"}, FileTypeCase{"htm", Category::other, "text/html"},
        FileTypeCase{"mp3", Category::other, "audio/mpeg"}, FileTypeCase{"wav", Category::other, "audio/wav"},
        FileTypeCase{"m4a", Category::other, "audio/mp4"},
        // No row: a file item without a MIME type.
        FileTypeCase{"svg", Category::other, nullptr}, FileTypeCase{"key", Category::other, nullptr},
        FileTypeCase{"", Category::other, nullptr},
        // Upper case: not sorted (callers lower-case first), but the MIME type is found.
        FileTypeCase{"JPG", Category::other, "image/jpeg"}, FileTypeCase{"MD", Category::other, "text/markdown"}));

// Starts from category values and not from extensions, so a failure here points to `itemType` and
// not to the extension table above.
TEST(FileTypes, ImagesAndVideosBecomeTheirOwnKindAndTheRestFiles)
{
    EXPECT_EQ(BoardFileTypes::itemType(Category::image), BoardItemType::image);
    EXPECT_EQ(BoardFileTypes::itemType(Category::video), BoardItemType::video);
    EXPECT_EQ(BoardFileTypes::itemType(Category::other), BoardItemType::file);
}

} // namespace
