/*
 * Checks the item menu that ItemMenuModel builds from a clipboard item and an ItemMenuContext.
 * Most tests flatten the returned entry tree to text lines with outline() and compare them with
 * expected lists or look for single lines. Others walk the entries themselves, through find() or
 * childNamed(), to check the link, file, application or kind that an entry carries. The later
 * tests build texts around ItemMenuModel::scanLimit, to pin where reading stops and how links and
 * counts are then shown. No entry is triggered here; the menu is inspected purely as data.
 */
#include "picker/actions/ItemMenuModel.h"
#include "store/ClipboardItem.h"

#include <QImage>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// The menu flattened to one line per entry, submenus indented: "-" is a
// separator, "*" marks a disabled entry.
QStringList outline(const QList<ItemMenuEntry>& entries, const QString& indent = {})
{
    QStringList lines;
    for (const ItemMenuEntry& e : entries) {
        if (e.kind == ItemMenuEntry::Kind::separator) {
            // A separator contributes just its mark; its title and children are not looked at.
            lines << indent + QStringLiteral("-");
            continue;
        }
        lines << indent + (e.enabled ? QString() : QStringLiteral("*")) + e.title;
        // Each level adds two blanks, so the depth can be read from an expected line: "  Extract"
        // sits directly in a submenu, and "    Links (1)" one level below that.
        lines << outline(e.children, indent + QStringLiteral("  "));
    }
    return lines;
}

// The size is chosen so that halves and quarters come out whole: 50% of 8×4 is 4×2 and 25% is 2×1,
// the numbers imageTools() spells out. Changing it means changing those titles too.
ClipboardItem picture()
{
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    return ClipboardItem::makeImage(ImageHandle::fromImage(image));
}

// A file item made by hand: the flag, the URL and the name are set, and nothing is written to
// disk. The expected menus therefore rest on the item's fields and the context.
ClipboardItem file()
{
    ClipboardItem item;
    item.isFile = true;
    item.setFileURL(QUrl::fromLocalFile(QStringLiteral("/tmp/report.pdf")));
    item.content = QStringLiteral("report.pdf");
    return item;
}

// Numbered from zero, so that apps(2) gives "App 0" and "App 1" with the ids "app0.desktop" and
// "app1.desktop". The order of the list can then be checked from the titles alone.
QList<ApplicationChoice> apps(int n)
{
    QList<ApplicationChoice> out;
    for (int i = 0; i < n; ++i)
        out.append({QStringLiteral("app%1.desktop").arg(i), QStringLiteral("App %1").arg(i), {}, {}});
    return out;
}

// One row of the table: the item and context go into build(), and expected is the outline that
// must come out, line for line.
struct MenuCase {
    const char* name;
    ClipboardItem item;
    ItemMenuContext context;
    QStringList expected;
};

} // namespace

// The picture tools' entries for the 8×4 test picture.
static QStringList imageTools()
{
    // Indented as outline() prints a submenu directly below the top level. The sizes follow from
    // picture(): 8×4 halves to 4×2 and quarters to 2×1.
    return {"Resize & Copy", "  50% (4\u00D72)", "  25% (2\u00D71)", "Copy Dimensions (8\u00D74)", "Remove Background"};
}

// Goes through the item kinds with a full expected menu for each, so an entry that is added,
// dropped or moved shows up as a difference in the whole list.
TEST(ItemMenuModel, EntriesFollowTheItemKindAndContext)
{
    ClipboardItem labelledText = ClipboardItem::makeText(QStringLiteral("hello"));
    labelledText.setCustomLabel(QString()); // an empty label still counts
    // Both flags are set, and the expected menu is that of a file: the file kind wins over the
    // picture kind, so no picture tools appear.
    ClipboardItem fileAndPicture = file();
    fileAndPicture.isImage = true;
    // Marked as a picture but holding no image. Its menu stops after Share and a separator, and
    // "Open in" stays away even though its context names a file and applications.
    ClipboardItem unloadedPicture;
    unloadedPicture.isImage = true;

    // The flag adds "Don't Suggest This" to a text's menu. The same context is also given to the
    // item that is both file and picture, where the entry must not appear.
    ItemMenuContext suggested;
    suggested.storedItemSuggested = true;
    ItemMenuContext openable;
    openable.openInFile = QStringLiteral("/tmp/x.png");
    openable.openInApps = apps(2);
    // A file to open but no application to open it with: the "Open in" submenu is left out instead
    // of being shown empty.
    ItemMenuContext noApps;
    noApps.openInFile = QStringLiteral("/tmp/x.png");
    // Applications are known but openInFile is empty. For a picture both "Open in" and "Share…"
    // then disappear, which leaves two separators next to each other in the expected outline.
    ItemMenuContext copyFailed; // the picture's copy could not be written
    copyFailed.openInApps = apps(2);

    // The trailing "-" belongs to this head, so whatever is appended starts a new group.
    const QStringList textHead = {"Edit\u2026", "-", "Share\u2026", "Add to Reminders", "Add to Notes", "-"};
    const QStringList transform = {"Transform", "  Clean Up Formatting", "  Change Case", "    UPPERCASE",
                                   "    lowercase", "    Title Case"};
    // "hello" is one word of five characters. The count line has the "*" because it is a disabled
    // entry that merely informs.
    const QStringList plainHello = textHead + QStringList{"Search the Web"} + transform
                                   + QStringList{"-", "*1 word \u00B7 5 chars"};
    const QStringList fileTail = {"Share\u2026", "-", "Show in File Manager", "Copy File Path", "Copy Filename"};
    const QStringList saveTo = {"Save to", "  Desktop", "  Downloads", "  Pictures"};
    const QStringList pictureTools = {"Extract Text", "Copy QR Content", "Pick Color"};

    const QList<MenuCase> cases = {
        {"plain text", ClipboardItem::makeText(QStringLiteral("hello")), {},
         QStringList{"Add label\u2026", "Save as Snippet\u2026", "-"} + plainHello},
        {"suggested text", ClipboardItem::makeText(QStringLiteral("hello")), suggested,
         QStringList{"Add label\u2026", "Save as Snippet\u2026", "Don't Suggest This", "-"} + plainHello},
        {"empty label", labelledText, {},
         QStringList{"Edit label\u2026", "Remove label", "Save as Snippet\u2026", "-"} + plainHello},
        {"link text ends after its link entries", ClipboardItem::makeText(QStringLiteral(" https://example.com/a \n")),
         {},
         QStringList{"Add label\u2026", "Save as Snippet\u2026", "-"} + textHead
             + QStringList{"Open URL", "Copy as Markdown Link", "Generate QR Code"}},
        // The extraction finds the link; the case-sensitive link search
        // behind "Open URL" does not.
        {"upper-case scheme is plain text without a detected link",
         ClipboardItem::makeText(QStringLiteral("HTTPS://EXAMPLE.COM")), {},
         QStringList{"Add label\u2026", "Save as Snippet\u2026", "-"} + textHead + QStringList{"Search the Web"}
             + transform + QStringList{"  -", "  Extract", "    Links (1)", "-", "*1 word \u00B7 19 chars"}},
        {"text with lines, an address and two links",
         ClipboardItem::makeText(QStringLiteral("Mail ann@example.com\nhttps://a.example/x https://a.example/x")), {},
         QStringList{"Add label\u2026", "Save as Snippet\u2026", "-"} + textHead
             + QStringList{"Search the Web", "Transform", "  Clean Up Formatting", "  Remove Line Breaks",
                           "  Change Case", "    UPPERCASE", "    lowercase", "    Title Case", "  -", "  Extract",
                           "    Links (1)", "    Emails (1)", "-", "*4 words \u00B7 60 chars", "-", "Open URL",
                           "  https://a.example/x", "  https://a.example/x"}},
        {"file with apps", file(), openable,
         QStringList{"Add label\u2026", "-", "Open in", "  App 0", "  App 1"} + fileTail},
        {"file without apps", file(), noApps, QStringList{"Add label\u2026", "-"} + fileTail},
        {"file that is also a picture", fileAndPicture, suggested, QStringList{"Add label\u2026", "-"} + fileTail},
        {"picture", picture(), openable,
         QStringList{"Add label\u2026", "-", "Open in", "  App 0", "  App 1", "Share\u2026", "-"} + saveTo
             + imageTools() + pictureTools},
        {"picture whose copy failed", picture(), copyFailed,
         QStringList{"Add label\u2026", "-", "-"} + saveTo + imageTools() + pictureTools},
        {"picture not loaded", unloadedPicture, openable, {"Add label\u2026", "-", "Share\u2026", "-"}},
    };
    for (const MenuCase& c : cases) {
        // Names the row in a failure message; without it a mismatch would not tell which item and
        // context were built.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outline(ItemMenuModel::build(c.item, c.context)), c.expected);
    }
}

namespace {

// Searches depth first and returns the first match, testing an entry before its children. The
// pointer leads into the list passed in, so that list must be kept in a variable for as long as
// the result is used.
const ItemMenuEntry* find(const QList<ItemMenuEntry>& entries, const QString& title)
{
    for (const ItemMenuEntry& e : entries) {
        if (e.title == title)
            return &e;
        if (const ItemMenuEntry* inner = find(e.children, title))
            return inner;
    }
    return nullptr;
}

} // namespace

// The outline shows titles alone; this test looks at what stands behind them, the url, value,
// symbol and action that an entry hands on.
TEST(ItemMenuModel, EntriesCarryTheLinkOrKindTheyActOn)
{
    // The blanks around the link must not reach the entry's url, which is compared with the
    // trimmed address below.
    const ClipboardItem link = ClipboardItem::makeText(QStringLiteral("  https://example.com/a  "));
    const QList<ItemMenuEntry> linkMenu = ItemMenuModel::build(link, {});
    const ItemMenuEntry* open = find(linkMenu, QStringLiteral("Open URL"));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->action, ItemAction::openURL);
    EXPECT_EQ(open->url, QUrl(QStringLiteral("https://example.com/a")));

    // 20 characters of prefix and 40 of "x" make 60, long enough for the title to be shortened.
    // The second link is short and must keep its full title.
    const QString longLink = QStringLiteral("https://example.com/") + QString(40, u'x');
    const ClipboardItem text = ClipboardItem::makeText(
        QStringLiteral("call 555-123-4567 on 2025-03-14 about ") + longLink + QStringLiteral(" and https://b.example"));
    const QList<ItemMenuEntry> menu = ItemMenuModel::build(text, {});
    const ItemMenuEntry* phones = find(menu, QStringLiteral("Phone Numbers (1)"));
    const ItemMenuEntry* dates = find(menu, QStringLiteral("Dates (1)"));
    // Stops the test before the pointers are used, since find() returns null for a title that is
    // not there.
    ASSERT_TRUE(phones && dates);
    // The value names the kind to extract, independent of the title, which carries a changing
    // count.
    EXPECT_EQ(phones->value, QStringLiteral("phones"));
    EXPECT_EQ(dates->value, QStringLiteral("dates"));
    EXPECT_EQ(phones->symbol, QStringLiteral("phone"));

    // The title keeps 47 characters and adds three dots, 50 in all. The url checked below is still
    // the whole 60-character link, so shortening affects the display and not what is opened.
    const ItemMenuEntry* shortened = find(menu, longLink.left(47) + QStringLiteral("..."));
    ASSERT_TRUE(shortened);
    EXPECT_EQ(shortened->url, QUrl(longLink));
    const ItemMenuEntry* second = find(menu, QStringLiteral("https://b.example"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->url, QUrl(QStringLiteral("https://b.example")));
}

TEST(ItemMenuModel, AMenuWhoseToolsAreAllMissingIsLeftOut)
{
    ItemMenuContext context;
    // These are all the tools Transform would hold for "hi", which has no line break and nothing
    // to extract. The submenu is then left out, not shown empty.
    context.unavailable = {ItemAction::cleanUpFormatting, ItemAction::toUppercase, ItemAction::toLowercase,
                           ItemAction::toTitleCase, ItemAction::addToNotes, ItemAction::addToReminders,
                           ItemAction::searchGoogle};
    // Separators stay where their group has vanished: with the web search and Transform gone, the
    // one closing the Share group meets the one before the count line.
    EXPECT_EQ(outline(ItemMenuModel::build(ClipboardItem::makeText(QStringLiteral("hi")), context)),
              (QStringList{"Add label\u2026", "Save as Snippet\u2026", "-", "Edit\u2026", "-", "Share\u2026", "-", "-",
                           "*1 word \u00B7 2 chars"}));
}

// Fourteen applications go in and ten must come out, App 0 to App 9 in the order given. The model
// neither sorts the list nor picks from its end.
TEST(ItemMenuModel, OpenInKeepsTheFirstTenApplicationsInTheSystemsOrder)
{
    ItemMenuContext context;
    context.openInFile = QStringLiteral("/tmp/report.pdf");
    context.openInApps = apps(14);
    const QList<ItemMenuEntry> menu = ItemMenuModel::build(file(), context);
    const auto openIn = std::find_if(menu.begin(), menu.end(), [](const ItemMenuEntry& e) {
        return e.title == QStringLiteral("Open in");
    });
    // The iterator is dereferenced right after this, so a missing submenu has to end the test
    // here.
    ASSERT_NE(openIn, menu.end());
    ASSERT_EQ(openIn->children.size(), 10);
    for (int i = 0; i < 10; ++i) {
        const ItemMenuEntry& choice = openIn->children[i];
        EXPECT_EQ(choice.title, QStringLiteral("App %1").arg(i));
        EXPECT_EQ(choice.action, ItemAction::openInApp);
        // Checked before the id is read through it, as the application is optional on an entry.
        ASSERT_TRUE(choice.application);
        EXPECT_EQ(choice.application->id, QStringLiteral("app%1.desktop").arg(i));
        EXPECT_EQ(choice.file, QStringLiteral("/tmp/report.pdf"));
    }
}

TEST(ItemMenuModel, ToolsTheSystemLacksAreLeftOut)
{
    ItemMenuContext context;
    context.openInFile = QStringLiteral("/tmp/x.png");
    // "Edit…" is not part of a picture's menu anyway, so naming it changes nothing; dropping Share
    // leaves the two separators around it side by side. "Open in" is missing because the context
    // lists no applications.
    context.unavailable = {ItemAction::extractText, ItemAction::share, ItemAction::editContent};
    EXPECT_EQ(outline(ItemMenuModel::build(picture(), context)),
              (QStringList{"Add label\u2026", "-", "-", "Save to", "  Desktop", "  Downloads", "  Pictures"}
               + imageTools() + QStringList{"Copy QR Content", "Pick Color"}));

    // One context for two kinds of item: the first tool belongs to a picture's menu and the second
    // to a link text's, and each must vanish from its own.
    ItemMenuContext noImageTools;
    noImageTools.unavailable = {ItemAction::removeBackground, ItemAction::generateQRCode};
    EXPECT_FALSE(outline(ItemMenuModel::build(picture(), noImageTools)).contains(QStringLiteral("Remove Background")));
    EXPECT_FALSE(outline(ItemMenuModel::build(ClipboardItem::makeText(QStringLiteral("https://a.org")), noImageTools))
                     .contains(QStringLiteral("Generate QR Code")));
}

TEST(ItemMenuModel, ThePicturesShareEntryCarriesItsCopy)
{
    ItemMenuContext context;
    context.openInFile = QStringLiteral("/tmp/q/Quorvane_open_X.png");
    // Share is expected to hand on the path from openInFile, the same file that the "Open in"
    // entries carry.
    for (const ItemMenuEntry& e : ItemMenuModel::build(picture(), context))
        if (e.action == ItemAction::share)
            EXPECT_EQ(e.file, QStringLiteral("/tmp/q/Quorvane_open_X.png"));
}

TEST(ItemMenuModel, PictureSizesInTitlesAreTruncatedAndTheRecordedSizeIsMeasured)
{
    // Odd sides show that fractions are cut off: half of 801×601 is 400.5×300.5 and gives 400×300,
    // a quarter is 200.25×150.25 and gives 200×150.
    QImage image(801, 601, QImage::Format_RGB32);
    image.fill(Qt::white);
    ClipboardItem item = ClipboardItem::makeImage(ImageHandle::fromImage(image));
    // The resize titles are worked out from the loaded picture, "Copy Dimensions" from this
    // recorded size. 1080.9 must read 1080; rounding would give 1081.
    item.setImageSize(QSizeF(1920.5, 1080.9)); // recorded at capture; differs from the picture
    const QStringList lines = outline(ItemMenuModel::build(item, {}));
    EXPECT_TRUE(lines.contains(QStringLiteral("  50% (400\u00D7300)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  25% (200\u00D7150)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Copy Dimensions (1920\u00D71080)")));
}

namespace {

// Looks at one level only, unlike find(), so a match proves that the entry sits directly in the
// given list. The pointer is valid as long as that list is.
const ItemMenuEntry* childNamed(const QList<ItemMenuEntry>& entries, const QString& title)
{
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const ItemMenuEntry& e) { return e.title == title; });
    return it == entries.end() ? nullptr : &*it;
}

} // namespace

// A huge text's menu is built from its start alone: the links it lists fit
// on the screen, and what lies past the part read (here a run of dates,
// addresses, numbers and links after a long quiet stretch) is never looked
// at; the counts say they are those of the start.
TEST(ItemMenuModel, AHugeTextsMenuReadsOnlyItsStartAndListsAScreenfulOfLinks)
{
    // The text has three stretches: numbered links and addresses up to about half the limit, then
    // quiet filler to just past it, then the late dates, numbers and links. The cut falls inside
    // the filler, so anything found from the third stretch would prove that reading went too far.
    QString content;
    for (int i = 0; content.size() < ItemMenuModel::scanLimit / 2; ++i)
        content += QStringLiteral("see https://example.com/page/%1 or mail ann%1@example.com\n").arg(i);
    while (content.size() < ItemMenuModel::scanLimit + 10)
        content += QStringLiteral("nothing to find here\n");
    for (int i = 0; i < 1000; ++i)
        content += QStringLiteral("2025-03-14 call 555-123-%1 or https://late.example/%1 bob%1@example.org\n")
                       .arg(1000 + i);
    const QList<ItemMenuEntry> menu = ItemMenuModel::build(ClipboardItem::makeText(content), {});

    const ItemMenuEntry* open = childNamed(menu, QStringLiteral("Open URL"));
    ASSERT_TRUE(open);
    // One more child than the maximum: the listed links, then a disabled notice without an action
    // that there are more.
    ASSERT_EQ(open->children.size(), ItemMenuModel::maxListedLinks + 1);
    // The numbers in the addresses show that the links listed are the first ones, in text order.
    for (int i = 0; i < ItemMenuModel::maxListedLinks; ++i)
        EXPECT_EQ(open->children[i].url, QUrl(QStringLiteral("https://example.com/page/%1").arg(i)));
    const ItemMenuEntry& more = open->children.last();
    EXPECT_EQ(more.title, ItemMenuModel::moreLinksTitle());
    EXPECT_FALSE(more.enabled);
    EXPECT_FALSE(more.action);

    const ItemMenuEntry* transform = childNamed(menu, QStringLiteral("Transform"));
    ASSERT_TRUE(transform);
    const ItemMenuEntry* extract = childNamed(transform->children, QStringLiteral("Extract"));
    ASSERT_TRUE(extract);
    QStringList kinds;
    // Takes the title's first word, so "Links (N+)" becomes "Links" and the comparison does not
    // depend on the count.
    for (const ItemMenuEntry& e : extract->children)
        kinds << e.title.section(u' ', 0, 0);
    EXPECT_EQ(kinds, (QStringList{"Links", "Emails"})) << "no date or number is read past the start";
    // For a title such as "Links (800+)", section() leaves "800+)" and chopping two characters
    // leaves "800".
    const qsizetype counted = extract->children.first().title.section(u'(', 1).chopped(2).toLongLong();
    // The count covers the whole part read, not just the links listed in the submenu.
    EXPECT_GT(counted, 100);
    EXPECT_TRUE(extract->children.first().title.endsWith(QStringLiteral("+)")));

    // One link longer than the part read is not parsed whole: plain text.
    const QString longLink = QStringLiteral("https://example.com/") + QString(ItemMenuModel::scanLimit, u'a');
    // The link is 20 characters longer than the limit, so the text is offered a web search instead
    // of the entries for a link.
    const QStringList lines = outline(ItemMenuModel::build(ClipboardItem::makeText(longLink), {}));
    EXPECT_TRUE(lines.contains(QStringLiteral("Search the Web")));
    EXPECT_FALSE(lines.contains(QStringLiteral("Copy as Markdown Link")));
}

// Up to the bound, a text is read whole: every link is listed and the
// counts are exact.
TEST(ItemMenuModel, ATextUpToTheBoundIsReadWhole)
{
    QString content;
    for (int i = 0; i < ItemMenuModel::maxListedLinks; ++i)
        content += QStringLiteral("https://example.com/%1 ").arg(i);
    // The tail is 32 characters: a blank, ten for the date, a blank and 20 for the link. The run
    // of "x" fills the rest, so the last link ends exactly on the limit and reading even one
    // character less would damage it.
    content += QString(ItemMenuModel::scanLimit - content.size() - 32, u'x') + QStringLiteral(" 2025-03-14 https://last.example");
    ASSERT_EQ(content.size(), ItemMenuModel::scanLimit);
    const QList<ItemMenuEntry> menu = ItemMenuModel::build(ClipboardItem::makeText(content), {});
    const ItemMenuEntry* open = childNamed(menu, QStringLiteral("Open URL"));
    ASSERT_TRUE(open);
    // One more than are listed: the last of them makes way for the notice.
    EXPECT_EQ(open->children.size(), ItemMenuModel::maxListedLinks + 1);
    EXPECT_EQ(open->children.last().title, ItemMenuModel::moreLinksTitle());
    const QStringList lines = outline(menu);
    // The listed maximum plus the last link makes 31. There is no "+", because the text was read
    // to its end.
    EXPECT_TRUE(lines.contains(QStringLiteral("    Links (31)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("    Dates (1)")));
}

// Words and characters are counted over the part the menu reads: a longer
// text tells its counts as at least that many.
TEST(ItemMenuModel, AHugeTextIsCountedOverThePartRead)
{
    // The loop stops at the first length above the limit, so at least one character lies outside
    // the part read and the counts need their "+".
    QString content;
    while (content.size() <= ItemMenuModel::scanLimit)
        content += QStringLiteral("word ");
    // With a limit of 100,000 this gives 100,000 characters and, at five per "word ", 20,000
    // words.
    const qsizetype counted = (ItemMenuModel::scanLimit / 5) * 5; // up to the last blank within the limit
    EXPECT_TRUE(outline(ItemMenuModel::build(ClipboardItem::makeText(content), {}))
                    .contains(QStringLiteral("*%1+ words \u00B7 %2+ chars").arg(counted / 5).arg(counted)));
    // Characters, not code units: 60,000 emoji are 120,000 units, of which
    // the part read holds 50,000 characters.
    EXPECT_TRUE(outline(ItemMenuModel::build(ClipboardItem::makeText(QStringLiteral("\U0001F600").repeated(60000)), {}))
                    .contains(QStringLiteral("*1 word \u00B7 50000+ chars")));
    // Read whole up to the limit, a word cut short included.
    content.truncate(ItemMenuModel::scanLimit - 2);
    // At 99,998 characters there are 19,999 full words and the remainder "wor", which counts as a
    // word: 20,000 in all. The counts have no "+", since nothing was left unread.
    EXPECT_TRUE(outline(ItemMenuModel::build(ClipboardItem::makeText(content), {}))
                    .contains(QStringLiteral("*%1 words \u00B7 %2 chars").arg(content.size() / 5 + 1).arg(content.size())));
}

TEST(ItemMenuModel, TheScannedPartEndsAfterAWholeWord)
{
    // The blank stands at index scanLimit - 3 and "bcdef" crosses the limit. The part therefore
    // ends just after the blank, which is kept, and is scanLimit - 2 long.
    const QString words = QString(ItemMenuModel::scanLimit - 3, u'a') + QStringLiteral(" bcdef");
    EXPECT_EQ(ItemMenuModel::scannedPart(words), words.left(ItemMenuModel::scanLimit - 2));
    // Without a blank there is no word end to go back to, so the cut falls on the limit itself.
    const QString oneWord = QString(ItemMenuModel::scanLimit + 5, u'a');
    EXPECT_EQ(ItemMenuModel::scannedPart(oneWord).size(), ItemMenuModel::scanLimit);
    // The halves of a character stay together.
    const QString emoji = QString(ItemMenuModel::scanLimit - 1, u'a') + QString::fromUtf8("\U0001F600") + u'b';
    // The emoji takes two code units, and the limit falls between them. The cut moves back by one
    // so that no lone half is left at the end.
    EXPECT_EQ(ItemMenuModel::scannedPart(emoji).size(), ItemMenuModel::scanLimit - 1);
    const QString whole = QStringLiteral("short text");
    EXPECT_EQ(ItemMenuModel::scannedPart(whole), whole);
}

// The code is offered when the trimmed text as a whole is one web link. A link inside a sentence
// or a blank within the address rules it out.
TEST(ItemMenuModel, OnlyALinkTextOffersAQRCode)
{
    struct Case {
        const char* text;
        bool offered;
    };
    const QList<Case> cases = {
        {"https://quorvane.app/download", true},
        {"  http://example.org/a?b=c \n", true},
        {"HTTPS://EXAMPLE.ORG", false}, // the prefixes are case-sensitive
        {"see https://example.org", false},
        {"https://exa mple.org", false},
        {"hello Quorvane", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QStringList lines = outline(ItemMenuModel::build(ClipboardItem::makeText(QString::fromUtf8(c.text)), {}));
        EXPECT_EQ(lines.contains(QStringLiteral("Generate QR Code")), c.offered);
    }
}

namespace {

// Builds the Transform submenu alone, without the rest of the menu, and looks through its direct
// children.
bool offersRemoveLineBreaks(const QString& text)
{
    const ItemMenuEntry transform = ItemMenuModel::transformMenu(ClipboardItem::makeText(text));
    return std::any_of(transform.children.cbegin(), transform.children.cend(),
                       [](const ItemMenuEntry& e) { return e.title == QStringLiteral("Remove Line Breaks"); });
}

// Only the start of a text is looked through each time a menu opens, but a
// line feed anywhere in it still offers "Remove Line Breaks".
TEST(ItemMenuModelTest, RemoveLineBreaksIsOfferedForALineFeedAnywhere)
{
    // words is one short of the limit, so a line feed appended to it is the last character within
    // the limit, at index limit - 1. With one more "w" before it, it moves to index limit, the
    // first position outside.
    const qsizetype limit = ItemMenuModel::scanLimit;
    const QString words(limit - 1, QLatin1Char('w'));
    // 15 characters repeated 350,000 times: 5,250,000 characters without a line feed, so the
    // answer depends on the whole text and not just its start.
    const QString huge = QStringLiteral("five megabytes ").repeated(350 * 1000);
    const struct {
        const char* name;
        QString text;
        bool offered;
    } cases[] = {
        {"one line", QStringLiteral("one line"), false},
        {"a carriage return alone", QStringLiteral("a\rb"), false},
        {"two lines", QStringLiteral("a\nb"), true},
        {"the last character looked at first", words + QStringLiteral("\n"), true},
        {"the first one not looked at first", words + QStringLiteral("w\n"), true},
        {"as long as the part looked at", words + QStringLiteral("w"), false},
        {"megabytes on one line", huge, false},
        {"megabytes with one line feed at their end", huge + QStringLiteral("\n"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The direct question and the menu entry must agree, and asking for the menu a second time
        // must not change the answer.
        EXPECT_EQ(ItemMenuModel::hasLineBreak(c.text), c.offered);
        EXPECT_EQ(offersRemoveLineBreaks(c.text), c.offered);
        EXPECT_EQ(offersRemoveLineBreaks(c.text), c.offered) << "asked again";
    }
}

} // namespace
