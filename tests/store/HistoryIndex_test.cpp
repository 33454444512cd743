// The index of the history's texts: every item of a text is found, and a
// rebuild with keys made elsewhere (off the main thread while a long
// history is read) still fits the items it indexes; texts filed under one
// hash are told apart; through a long churn of copies and removals, every
// item stays found and none that left is.
#include "store/ClipboardItem.h"
#include "store/HistoryIndex.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

QSet<QUuid> idsOf(const QList<QUuid>& ids) { return QSet<QUuid>(ids.cbegin(), ids.cend()); }

// Two different values of `make(0)`, `make(1)`, ... that `hash` files
// under one hash (32 bits: a few hundred thousand tries at most).
template <typename T, typename Make, typename Hash>
std::pair<T, T> twoWithOneHash(Make make, Hash hash)
{
    QHash<quint32, T> seen;
    for (int i = 0; i < 50'000'000; ++i) {
        T value = make(i);
        const quint32 h = hash(value);
        const auto held = seen.constFind(h);
        if (held != seen.cend() && !(*held == value))
            return {*held, value};
        seen.insert(h, value);
    }
    return {};
}

TEST(HistoryIndexTest, EveryItemOfATextIsFoundWhicheverOfThemLeaves)
{
    // Top of the list first: the first item is the newest.
    const QList<ClipboardItem> items{ClipboardItem::makeText(QStringLiteral("same text.")),
                                     ClipboardItem::makeText(QStringLiteral("other")),
                                     ClipboardItem::makeText(QStringLiteral("same text.")),
                                     ClipboardItem::makeText(QStringLiteral("same text."))};
    const QString same = QStringLiteral("same text.");
    const QString sameKey = QStringLiteral("same text");
    for (int leaving : {0, 2, 3}) {
        SCOPED_TRACE(leaving);
        HistoryIndex index;
        index.rebuild(items);
        EXPECT_EQ(idsOf(index.nonImagesWithContent(same)), (QSet<QUuid>{items[0].id, items[2].id, items[3].id}));
        EXPECT_EQ(index.newestTextWithKey(sameKey), items[0].id);

        index.remove(items[leaving].id);
        QSet<QUuid> left{items[0].id, items[2].id, items[3].id};
        left.remove(items[leaving].id);
        EXPECT_EQ(idsOf(index.nonImagesWithContent(same)), left);
        EXPECT_EQ(index.newestTextWithKey(sameKey), leaving == 0 ? items[2].id : items[0].id);
        EXPECT_EQ(index.nonImagesWithContent(QStringLiteral("other")), QList<QUuid>{items[1].id});

        for (const QUuid& id : left)
            index.remove(id);
        EXPECT_TRUE(index.nonImagesWithContent(same).isEmpty());
        EXPECT_EQ(index.newestTextWithKey(sameKey), std::nullopt);

        index.addOnTop(items[3]);
        EXPECT_EQ(index.newestTextWithKey(sameKey), items[3].id);
    }
}

TEST(HistoryIndexTest, ARebuildFollowsATextChangedInPlace)
{
    ClipboardItem item = ClipboardItem::makeText(QStringLiteral("cafe\u0301"));
    HistoryIndex index;
    index.rebuild({item});
    EXPECT_EQ(index.nonImagesWithContent(QStringLiteral("caf\u00E9")), QList<QUuid>{item.id});

    const struct {
        const char* label;
        QString content;
        QString canonical;
    } changes[] = {
        {"to its canonical form", QStringLiteral("caf\u00E9"), QStringLiteral("caf\u00E9")},
        {"to another text", QStringLiteral("tea"), QStringLiteral("tea")},
        {"back to the decomposed form", QStringLiteral("cafe\u0301"), QStringLiteral("caf\u00E9")},
    };
    QString before = QStringLiteral("caf\u00E9");
    for (const auto& c : changes) {
        SCOPED_TRACE(c.label);
        item.content = c.content;
        index.rebuild({item});
        EXPECT_EQ(index.nonImagesWithContent(c.canonical), QList<QUuid>{item.id});
        EXPECT_EQ(index.newestTextWithKey(c.canonical), item.id);
        if (before != c.canonical)
            EXPECT_TRUE(index.nonImagesWithContent(before).isEmpty());
        before = c.canonical;
    }
}

TEST(HistoryIndexTest, ARebuildTakesPreparedKeysOnlyWhereTheyStillFit)
{
    ClipboardItem kept = ClipboardItem::makeText(QStringLiteral("caf\u00e9 au lait"));
    ClipboardItem edited = ClipboardItem::makeText(QStringLiteral("draft"));
    const ClipboardItem fresh = ClipboardItem::makeText(QStringLiteral("copied meanwhile"));
    HistoryIndex prepared;
    prepared.rebuild({kept, edited});

    // Since it was prepared, one item's text changed and one item joined.
    edited.content = QStringLiteral("final text");
    HistoryIndex index;
    index.rebuild({fresh, kept, edited}, prepared);

    EXPECT_EQ(index.size(), 3);
    // Canonically equal texts find the prepared item.
    EXPECT_EQ(index.nonImagesWithContent(HistoryIndex::canonical(QStringLiteral("cafe\u0301 au lait"))),
              QList<QUuid>{kept.id});
    // The changed item is found by its new text only.
    EXPECT_EQ(index.nonImagesWithContent(QStringLiteral("final text")), QList<QUuid>{edited.id});
    EXPECT_TRUE(index.nonImagesWithContent(QStringLiteral("draft")).isEmpty());
    EXPECT_EQ(index.newestTextWithKey(QStringLiteral("final text")), edited.id);
    EXPECT_FALSE(index.newestTextWithKey(QStringLiteral("draft")).has_value());
    // The order is the list's, not the prepared one's.
    EXPECT_EQ(index.nonImagesWithContent(QStringLiteral("copied meanwhile")), QList<QUuid>{fresh.id});
    ClipboardItem older = ClipboardItem::makeText(QStringLiteral("final text"));
    index.rebuild({fresh, older, kept, edited}, prepared);
    EXPECT_EQ(index.newestTextWithKey(QStringLiteral("final text")), older.id);
}

TEST(HistoryIndexTest, TextsFiledUnderOneHashAreToldApart)
{
    // Two different texts with one hash, found by trying: the index must
    // compare the characters, not only the hashes.
    const auto [first, second] = twoWithOneHash<QString>([](int i) { return QStringLiteral("text %1").arg(i); },
                                                         [](const QString& t) { return HistoryIndex::textHash(QStringView(t)); });
    ASSERT_FALSE(second.isEmpty());

    const ClipboardItem a = ClipboardItem::makeText(first);
    const ClipboardItem b = ClipboardItem::makeText(second);
    const ClipboardItem olderA = ClipboardItem::makeText(first);
    for (const bool aFiledFirst : {true, false}) {
        SCOPED_TRACE(aFiledFirst);
        // Top of the list first; the list's bottom is filed first.
        HistoryIndex index;
        index.rebuild(aFiledFirst ? QList<ClipboardItem>{b, a, olderA} : QList<ClipboardItem>{a, olderA, b});
        EXPECT_EQ(idsOf(index.nonImagesWithContent(first)), (QSet<QUuid>{a.id, olderA.id}));
        EXPECT_EQ(index.nonImagesWithContent(second), QList<QUuid>{b.id});
        EXPECT_EQ(index.newestTextWithKey(first), a.id);
        EXPECT_EQ(index.newestTextWithKey(second), b.id);

        // Whichever is filed first leaves, the other text is still found.
        index.remove(aFiledFirst ? olderA.id : b.id);
        index.remove(aFiledFirst ? a.id : olderA.id);
        EXPECT_EQ(index.nonImagesWithContent(first), aFiledFirst ? QList<QUuid>{} : QList<QUuid>{a.id});
        EXPECT_EQ(index.nonImagesWithContent(second), aFiledFirst ? QList<QUuid>{b.id} : QList<QUuid>{});
        EXPECT_EQ(index.newestTextWithKey(aFiledFirst ? second : first), aFiledFirst ? b.id : a.id);
        EXPECT_EQ(index.newestTextWithKey(aFiledFirst ? first : second), std::nullopt);

        index.addOnTop(aFiledFirst ? a : b);
        EXPECT_EQ(index.nonImagesWithContent(first), QList<QUuid>{a.id});
        EXPECT_EQ(index.nonImagesWithContent(second), QList<QUuid>{b.id});
        EXPECT_EQ(index.size(), 2);
    }
}

// A text held in one byte a character and the same text copied again in
// another spelling (decomposed, or held as UTF-16) are one text.
TEST(HistoryIndexTest, ARecopiedTextIsFoundWhateverFormEitherCopyHolds)
{
    struct Case {
        const char* name;
        QString held;
        QString recopied;
    };
    const QList<Case> cases{
        {"latin1, same", QStringLiteral(" caf\u00E9 au lait. "), QStringLiteral(" caf\u00E9 au lait. ")},
        {"latin1, decomposed again", QStringLiteral("caf\u00E9 au lait"), QStringLiteral("cafe\u0301 au lait")},
        {"decomposed, latin1 again", QStringLiteral("cafe\u0301 au lait"), QStringLiteral("caf\u00E9 au lait")},
        {"utf16, same", QStringLiteral("5 \u20AC, please!"), QStringLiteral("5 \u20AC, please!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClipboardItem held = ClipboardItem::makeText(c.held);
        const ClipboardItem other = ClipboardItem::makeText(QStringLiteral("other"));
        const HistoryIndex::TextKeys keys = HistoryIndex::keysOf(ItemText(c.recopied));
        for (const bool rebuilt : {true, false}) {
            HistoryIndex index;
            if (rebuilt) {
                index.rebuild({other, held});
            } else {
                index.addOnTop(held);
                index.addOnTop(other);
            }
            EXPECT_EQ(index.nonImagesWithContent(keys), QList<QUuid>{held.id});
            EXPECT_EQ(index.newestTextWithKey(keys), held.id);
            EXPECT_EQ(index.canonicalOf(held.id), keys.canonical);
        }
    }
}

TEST(HistoryIndexTest, IdsFiledUnderOneHashAreToldApart)
{
    const auto [first, second] = twoWithOneHash<QUuid>([](int) { return QUuid::createUuid(); }, &HistoryIndex::idHash);
    ASSERT_FALSE(second.isNull());
    ClipboardItem a = ClipboardItem::makeText(QStringLiteral("a"));
    ClipboardItem b = ClipboardItem::makeText(QStringLiteral("b"));
    a.id = first;
    b.id = second;
    for (const bool aLeaves : {true, false}) {
        SCOPED_TRACE(aLeaves);
        HistoryIndex index;
        index.rebuild({a, b});
        EXPECT_EQ(index.size(), 2);
        EXPECT_EQ(index.nonImagesWithContent(QStringLiteral("a")), QList<QUuid>{a.id});
        EXPECT_EQ(index.nonImagesWithContent(QStringLiteral("b")), QList<QUuid>{b.id});

        // The other item stays, and a second removal changes nothing.
        const ClipboardItem& leaving = aLeaves ? a : b;
        const ClipboardItem& staying = aLeaves ? b : a;
        index.remove(leaving.id);
        index.remove(leaving.id);
        EXPECT_EQ(index.size(), 1);
        EXPECT_TRUE(index.nonImagesWithContent(leaving.content).isEmpty());
        EXPECT_EQ(index.newestTextWithKey(staying.content.toString()), staying.id);

        // Put on top again, it is one item, not two.
        index.addOnTop(staying);
        EXPECT_EQ(index.size(), 1);
        EXPECT_EQ(index.nonImagesWithContent(staying.content), QList<QUuid>{staying.id});
    }
}

TEST(HistoryIndexTest, AChurnOfCopiesAndRemovalsKeepsEveryItemFoundAndNoneThatLeft)
{
    // A few texts copied again and again: many items share a hash, the
    // tables grow past several sizes, their runs wrap round their ends and
    // close up behind every item that leaves. The list, top first, is what
    // the index must agree with after each step.
    QStringList texts;
    for (int i = 0; i < 24; ++i)
        texts << QStringLiteral("text number %1").arg(i);
    QRandomGenerator random(7);
    QList<ClipboardItem> list;
    QList<QUuid> gone;
    HistoryIndex index;
    auto agrees = [&](int step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(index.size(), list.size());
        for (const QString& text : texts) {
            QSet<QUuid> withText;
            std::optional<QUuid> newest;
            for (const ClipboardItem& item : std::as_const(list)) {
                if (item.content != text)
                    continue;
                withText.insert(item.id);
                if (!newest)
                    newest = item.id;
            }
            ASSERT_EQ(idsOf(index.nonImagesWithContent(text)), withText) << qPrintable(text);
            ASSERT_EQ(index.newestTextWithKey(HistoryIndex::keysOf(text)), newest) << qPrintable(text);
        }
        for (const ClipboardItem& item : std::as_const(list))
            ASSERT_EQ(index.canonicalOf(item.id), item.content);
        for (const QUuid& id : std::as_const(gone))
            ASSERT_EQ(index.canonicalOf(id), std::nullopt);
    };
    for (int step = 0; step < 3000; ++step) {
        const int choice = random.bounded(10);
        if (choice < 5 || list.isEmpty()) {
            const ClipboardItem item = ClipboardItem::makeText(texts.at(random.bounded(int(texts.size()))));
            list.prepend(item);
            index.addOnTop(item);
        } else if (choice < 9) {
            const ClipboardItem leaving = list.takeAt(random.bounded(int(list.size())));
            index.remove(leaving.id);
            gone.append(leaving.id);
        } else {
            // An item used again goes on top.
            const ClipboardItem moving = list.takeAt(random.bounded(int(list.size())));
            list.prepend(moving);
            index.addOnTop(moving);
        }
        if (step % 25 == 0)
            agrees(step);
        if (step % 500 == 499) {
            index.rebuild(list);
            agrees(step);
        }
        if (testing::Test::HasFatalFailure())
            return;
    }
    agrees(3000);
}

} // namespace
