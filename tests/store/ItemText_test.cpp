// A history's text in its two forms: every kind of character comes back
// unchanged through the text, its parts and the history file, in the form
// its characters call for; equality and hashing do not depend on the form;
// a preview is a part of its text, also after an edit.
#include "store/ClipboardItem.h"
#include "store/HistoryFile.h"
#include "store/HistoryIndex.h"
#include "store/TextPacker.h"

#include "ItemTextCases.h"
#include "StoreFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

TEST(ItemText, EveryKindOfCharacterComesBackInTheFormItCallsFor)
{
    for (const ItemTextCase& c : itemTextCases()) {
        SCOPED_TRACE(c.name);
        const ItemText text(c.text);
        EXPECT_EQ(text.isLatin1(), c.latin1);
        EXPECT_EQ(text.isNull(), c.text.isNull());
        EXPECT_EQ(text.size(), c.text.size());
        EXPECT_EQ(text.isEmpty(), c.text.isEmpty());
        const QString back = text.toString();
        EXPECT_EQ(back.isNull(), c.text.isNull());
        EXPECT_EQ(back, c.text);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(ItemText(QStringView(c.text)).isLatin1(), c.latin1);

        // The same characters held as UTF-16 whatever they are: equal, and
        // filed under the same hash.
        const ItemText wide = ItemText::sharing(c.text);
        EXPECT_EQ(wide.isLatin1(), c.text.isNull()); // a null text has no characters to hold
        EXPECT_EQ(wide, text);
        EXPECT_EQ(wide.hash(7), text.hash(7));
        EXPECT_EQ(HistoryIndex::textHash(wide), HistoryIndex::textHash(QStringView(c.text)));
        EXPECT_EQ(HistoryIndex::textHash(text), HistoryIndex::textHash(QStringView(c.text)));

        // Parts, shared or copied, hold the characters they cover.
        for (qsizetype from = 0; from <= c.text.size(); ++from) {
            for (qsizetype length = 0; from + length <= c.text.size(); ++length) {
                const ItemText part = text.part(from, length);
                ASSERT_EQ(part, c.text.mid(from, length)) << from << "+" << length;
                ASSERT_EQ(part.hash(3), ItemText(c.text.mid(from, length)).hash(3)) << from << "+" << length;
            }
        }
        EXPECT_EQ(text.trimmed(), c.text.trimmed());

        // Copies share the characters and outlive the original.
        ItemText copy = text;
        {
            const ItemText moved = std::move(copy);
            EXPECT_EQ(moved.data(), text.data());
            copy = moved;
        }
        EXPECT_EQ(copy.toString(), c.text);
    }
}

// Characters may lie megabytes into the storage that holds them (a string
// cut at its front, a part of a long text): held, shared or cut from,
// such a text keeps its characters, in either form.
TEST(ItemText, TextsFarIntoTheirStorageKeepTheirCharacters)
{
    struct Case {
        const char* name;
        QString text;
        qsizetype cut; // characters removed from the front first
        qsizetype from; // then this part taken
        qsizetype length;
    };
    const qsizetype mega = 1024 * 1024;
    const QList<Case> cases{
        {"utf16, cut at its front", QString(6 * mega, QChar(0x20AC)).append(QStringLiteral("end")), 5 * mega, 0, 10},
        {"latin1, cut at its front", QString(10 * mega, QLatin1Char('a')).append(QStringLiteral("\u00E9nd")), 9 * mega,
         0, 10},
        {"utf16, part far in", QString(6 * mega, QChar(0x20AC)).append(QStringLiteral("end")), 0, 4 * mega + 1,
         2 * mega + 2},
        {"latin1, part far in", QString(12 * mega, QLatin1Char('b')).append(QStringLiteral("\u00E9nd")), 0, 9 * mega,
         3 * mega + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString source = c.text;
        source.remove(0, c.cut);
        const ItemText held(source);
        ASSERT_EQ(held.size(), source.size());
        EXPECT_TRUE(held == source);
        EXPECT_TRUE(ItemText::sharing(source) == source);
        EXPECT_TRUE(held.toString() == source);
        const ItemText part = held.part(c.from, c.length);
        EXPECT_TRUE(part == QStringView(source).sliced(c.from, c.length));
        EXPECT_TRUE(part.part(c.length - 3, 3) == QStringView(source).sliced(c.from + c.length - 3, 3));
    }
}

TEST(ItemText, TextsThatDifferAreNeverEqual)
{
    const QStringList texts{QStringLiteral("abc"), QStringLiteral("abd"), QStringLiteral("ab"),
                            QStringLiteral("\u00E4bc"), QStringLiteral("\u20ACbc"), QStringLiteral("abc\u20AC")};
    for (const QString& a : texts)
        for (const QString& b : texts)
            EXPECT_EQ(ItemText(a) == ItemText(b), a == b) << qPrintable(a) << " / " << qPrintable(b);
}

// A load packs short Latin-1 texts together: whatever block a text lands
// in (the first, one after a block filled up, or none for a long one), it
// comes back whole, its preview a part of it, and a save writes the very
// bytes that were read.
TEST(ItemText, HistoryFileGivesBackEveryTextInItsForm)
{
    QTemporaryDir root;
    const QString dir = root.filePath(QStringLiteral("ClipboardHistory"));
    QList<ItemTextCase> cases = itemTextCases();
    // Enough texts of every length up to the longest packed to fill
    // several blocks, and the lengths just beyond it.
    for (int i = 0; i < 120; ++i) {
        const qsizetype length = 1 + (i * 97) % TextPacker::longestPacked;
        cases.append({"packed", QStringLiteral("t%1 \u00E9").arg(i).leftJustified(length, QLatin1Char('.')), true});
    }
    for (const qsizetype length : {TextPacker::longestPacked, TextPacker::longestPacked + 1, qsizetype(40000)})
        cases.append({"long", QString(length, QLatin1Char('y')), true});
    QList<ClipboardItem> items;
    for (const ItemTextCase& c : cases)
        items.append(ClipboardItem::makeText(c.text));
    HistoryFile(dir).save(items);
    const QList<ClipboardItem> loaded = HistoryFile(dir).load().items;
    ASSERT_EQ(loaded.size(), items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ItemTextCase& c = cases.at(i);
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(i));
        EXPECT_EQ(loaded[i].content.toString(), c.text);
        EXPECT_EQ(loaded[i].content.isLatin1(), c.latin1);
        EXPECT_EQ(loaded[i].preview, items[i].preview);
        const auto* from = static_cast<const char*>(loaded[i].content.data());
        const auto* at = static_cast<const char*>(loaded[i].preview.data());
        if (c.text.size() <= 200 && !c.text.trimmed().isEmpty())
            EXPECT_TRUE(at >= from && at < from + loaded[i].content.size() * (c.latin1 ? 1 : 2));
    }

    const QString again = root.filePath(QStringLiteral("Again"));
    HistoryFile(again).save(loaded);
    QFile first(HistoryFile(dir).historyPath());
    QFile second(HistoryFile(again).historyPath());
    ASSERT_TRUE(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
    EXPECT_TRUE(first.readAll() == second.readAll());
}

// A short text's preview holds no characters of its own, in either form.
TEST(ItemText, APreviewIsAPartOfItsText)
{
    for (const QString& text : {QStringLiteral("  short latin text \u00E4  "), QStringLiteral("  short \u20AC text  ")}) {
        SCOPED_TRACE(qPrintable(text));
        const ClipboardItem item = ClipboardItem::makeText(text);
        EXPECT_EQ(item.preview, text.trimmed());
        EXPECT_EQ(item.preview.isLatin1(), item.content.isLatin1());
        EXPECT_EQ(item.preview.data(), static_cast<const char*>(item.content.data()) + 2 * (item.content.isLatin1() ? 1 : 2));
    }
}

class ItemTextEdits : public quorvane::test::StoreFixture {};

TEST_F(ItemTextEdits, APreviewAfterAnEditIsAPartOfTheNewText)
{
    auto store = makeStore();
    store->setItems({ClipboardItem::makeText(QStringLiteral("first draft"))});
    const QUuid id = store->items().first().id;
    for (const QString& edited : {QStringLiteral(" Gr\u00FC\u00DFe, edited "), QStringLiteral(" 5 \u20AC, edited ")}) {
        store->updateItemContent(id, edited);
        const ClipboardItem& item = store->items().first();
        EXPECT_EQ(item.content, edited);
        EXPECT_EQ(item.preview, edited.trimmed());
        EXPECT_EQ(item.preview.data(), static_cast<const char*>(item.content.data()) + (item.content.isLatin1() ? 1 : 2));
    }
}

} // namespace
