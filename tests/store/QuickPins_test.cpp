// Quick pins: their order, their exact text match, and how they are kept
// in the settings, damaged stored values included.
#include "StoreFixture.h"

#include "store/PerceivedText.h"

#include <QJsonObject>

using namespace quorvane;
using namespace quorvane::test;

namespace {

using QuickPinsTest = StoreFixture;

const QString key = QStringLiteral("quickPins");

QJsonObject pinJson(const QString& content, double pinnedAt = 700000000.5)
{
    return QJsonObject{{QStringLiteral("id"), uuidText(QUuid::createUuid())},
                       {QStringLiteral("content"), content},
                       {QStringLiteral("pinnedAt"), pinnedAt}};
}

TEST_F(QuickPinsTest, NewestPinFirstAndARoundTripThroughTheSettings)
{
    auto store = makeStore();
    QStringList order;
    for (const QString& text : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
        store->pinItem(text);
        clock.advance(1500);
    }
    for (const QuickPin& p : store->quickPins())
        order << p.content;
    EXPECT_EQ(order, (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));

    const QJsonObject stored = storedArray(key).at(0).toObject();
    EXPECT_EQ(stored.keys(), (QStringList{QStringLiteral("content"), QStringLiteral("id"), QStringLiteral("pinnedAt")}));
    EXPECT_EQ(stored.value(QStringLiteral("id")).toString(), uuidText(store->quickPins().first().id));
    // Seconds since 2001-01-01 UTC.
    EXPECT_DOUBLE_EQ(stored.value(QStringLiteral("pinnedAt")).toDouble(),
                     (clock.now().toMSecsSinceEpoch() - 1500 - 978307200000LL) / 1000.0);

    const QList<QuickPin> pins = store->quickPins();
    store.reset();
    EXPECT_EQ(makeStore()->quickPins(), pins);
}

// Pins stored under one identifier all load, the later under a new one:
// removing one removes that one.
TEST_F(QuickPinsTest, PinsStoredUnderOneIdentifierAllLoadWithIdentifiersOfTheirOwn)
{
    const QJsonObject first = pinJson(QStringLiteral("first"));
    QJsonObject again = pinJson(QStringLiteral("again"));
    again.insert(QStringLiteral("id"), first.value(QStringLiteral("id")));
    defaults.set(key, json({first, again}));
    auto store = makeStore();
    ASSERT_EQ(store->quickPins().size(), 2);
    EXPECT_EQ(uuidText(store->quickPins().at(0).id), first.value(QStringLiteral("id")).toString());
    EXPECT_NE(store->quickPins().at(1).id, store->quickPins().at(0).id);
    store->removeQuickPin(store->quickPins().at(1).id);
    ASSERT_EQ(store->quickPins().size(), 1);
    EXPECT_EQ(store->quickPins().first().content, QStringLiteral("first"));
}

TEST_F(QuickPinsTest, PinningAPinnedTextChangesNothing)
{
    auto store = makeStore();
    store->pinItem(QStringLiteral("caf\u00e9"));
    store->pinItem(QStringLiteral("other"));
    const QList<QuickPin> before = store->quickPins();
    clock.advance(60000);
    // The same text in its decomposed form is the same text.
    store->pinItem(QStringLiteral("cafe\u0301"));
    EXPECT_EQ(store->quickPins(), before);
}

TEST_F(QuickPinsTest, IsPinnedMatchesTheTextExactly)
{
    auto store = makeStore();
    store->pinItem(QStringLiteral("Hello."));
    EXPECT_TRUE(store->isPinned(QStringLiteral("Hello.")));
    EXPECT_FALSE(store->isPinned(QStringLiteral("Hello")));
    EXPECT_FALSE(store->isPinned(QStringLiteral("Hello. ")));
    EXPECT_FALSE(store->isPinned(QStringLiteral("hello.")));
}

// Every row of the picker asks at each paint whether its text is pinned.
// The answers follow every change of the pins, a row's text in either form
// matching a pin of any canonically equal form; and a pin's canonical form
// is made once, when the pin is made or loaded: neither the rows asking
// nor the pins added and taken beside it put a long pin in that form again.
TEST_F(QuickPinsTest, RowsFollowThePinsWithoutALongPinPutInCanonicalFormAgain)
{
    // Beyond Latin-1, so that its canonical form takes work to make.
    const QString longText = QStringLiteral("Caf\u00e9 5 \u20ac\n").repeated(300 * 1000);
    struct Row {
        QString name;
        ItemText text;
    };
    QList<Row> rows;
    for (int i = 0; i < 20; ++i)
        rows.append({QStringLiteral("row %1").arg(i), ItemText(QStringLiteral("row %1").arg(i))});
    rows.append({QStringLiteral("latin1"), ItemText(QStringLiteral("caf\u00e9"))});
    rows.append({QStringLiteral("utf16"), ItemText(QStringLiteral("caf\u00e9 5 \u20ac"))});
    rows.append({QStringLiteral("long"), ItemText::sharing(longText)});
    ASSERT_TRUE(rows.at(20).text.isLatin1());
    ASSERT_FALSE(rows.at(21).text.isLatin1());

    std::unique_ptr<ClipboardManager> store;
    // Three paints, each row asking as it shows and as a plain string.
    const auto pinnedRows = [&] {
        QStringList pinned;
        for (int paint = 0; paint < 3; ++paint) {
            pinned.clear();
            for (const Row& row : std::as_const(rows)) {
                const bool asRow = store->isPinned(row.text);
                EXPECT_EQ(store->isPinned(row.text.toString()), asRow) << qPrintable(row.name);
                if (asRow)
                    pinned << row.name;
            }
        }
        return pinned;
    };
    const auto pinOf = [&](const QString& content) {
        for (const QuickPin& p : store->quickPins())
            if (p.content == content)
                return p;
        return QuickPin();
    };

    store = makeStore();
    // Each row's own form is made when it first asks.
    EXPECT_EQ(pinnedRows(), QStringList());
    store->pinItem(longText);
    const quint64 made = PerceivedText::normalizedUnits();
    EXPECT_EQ(pinnedRows(), QStringList{QStringLiteral("long")});
    store->pinItem(QStringLiteral("cafe\u0301"));
    EXPECT_EQ(pinnedRows(), (QStringList{QStringLiteral("latin1"), QStringLiteral("long")}));
    store->pinItem(QStringLiteral("cafe\u0301 5 \u20ac"));
    EXPECT_EQ(pinnedRows(), (QStringList{QStringLiteral("latin1"), QStringLiteral("utf16"), QStringLiteral("long")}));
    // A pin holding another text under the same identifier.
    QList<QuickPin> pins = store->quickPins();
    pins.first().content = QStringLiteral("row 3");
    store->setQuickPins(pins);
    EXPECT_EQ(pinnedRows(), (QStringList{QStringLiteral("row 3"), QStringLiteral("latin1"), QStringLiteral("long")}));
    store->unpinContent(QStringLiteral("caf\u00e9"));
    EXPECT_EQ(pinnedRows(), (QStringList{QStringLiteral("row 3"), QStringLiteral("long")}));
    store->removeQuickPin(pinOf(QStringLiteral("row 3")).id);
    EXPECT_EQ(pinnedRows(), QStringList{QStringLiteral("long")});
    EXPECT_LT(PerceivedText::normalizedUnits() - made, quint64(longText.size() / 10));

    // Loaded at the next start: made once there, beside the long row's own
    // form, made as it first asks.
    store.reset();
    const quint64 beforeLoad = PerceivedText::normalizedUnits();
    store = makeStore();
    EXPECT_EQ(pinnedRows(), QStringList{QStringLiteral("long")});
    EXPECT_LT(PerceivedText::normalizedUnits() - beforeLoad, quint64(longText.size()) * 2 + 1000);
    store->unpinContent(longText);
    EXPECT_EQ(pinnedRows(), QStringList());
}

// A history row pins and unpins its own text as it holds it: the key its
// question made is the pin's, so a long text is put in canonical form once
// for its row, not again for the press, in either form of a text.
TEST_F(QuickPinsTest, ARowPinsAndUnpinsItsTextWithTheKeyItsQuestionMade)
{
    const struct {
        const char* form;
        QString text;
    } rows[] = {
        {"latin-1", QStringLiteral("caf\u00e9 au lait\n").repeated(300 * 1000)},
        {"beyond latin-1", QStringLiteral("Caf\u00e9 5 \u20ac\n").repeated(300 * 1000)},
    };
    auto store = makeStore();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.form);
        const ItemText text(row.text);
        ASSERT_EQ(text.isLatin1(), QString::fromLatin1(row.form) == QStringLiteral("latin-1"));
        EXPECT_FALSE(store->isPinned(text));
        const quint64 asked = PerceivedText::normalizedUnits();
        store->pinItem(text);
        EXPECT_TRUE(store->isPinned(text));
        // Pinned twice is pinned once.
        store->pinItem(text);
        EXPECT_EQ(store->quickPins().size(), 1);
        store->unpinContent(text);
        EXPECT_FALSE(store->isPinned(text));
        EXPECT_TRUE(store->quickPins().isEmpty());
        // A Latin-1 text is its own canonical form: nothing made for it;
        // another, once for its pin.
        const quint64 allowed = text.isLatin1() ? 0 : quint64(row.text.size()) + 1000;
        EXPECT_LE(PerceivedText::normalizedUnits() - asked, allowed);

        // The same pin as a plain string sees it.
        store->pinItem(text);
        EXPECT_TRUE(store->isPinned(row.text));
        EXPECT_EQ(store->quickPins().first().content, row.text);
        store->unpinContent(row.text);
        EXPECT_FALSE(store->isPinned(text));
    }
}

TEST_F(QuickPinsTest, UnpinningByTextRemovesTheFirstPinOfItOnly)
{
    auto store = makeStore();
    const QuickPin a = QuickPin::make(QStringLiteral("twice"), clock.now());
    const QuickPin b = QuickPin::make(QStringLiteral("twice"), clock.now());
    const QuickPin c = QuickPin::make(QStringLiteral("once"), clock.now());
    store->setQuickPins({a, b, c});
    store->unpinContent(QStringLiteral("twice"));
    EXPECT_EQ(store->quickPins(), (QList<QuickPin>{b, c}));
    EXPECT_TRUE(store->isPinned(QStringLiteral("twice"))) << "the second pin of the text stays";
    EXPECT_EQ(storedArray(key).size(), 2);
    store->unpinContent(QStringLiteral("twice"));
    EXPECT_EQ(store->quickPins(), QList<QuickPin>{c});
    store->unpinContent(QStringLiteral("never pinned"));
    EXPECT_EQ(store->quickPins(), QList<QuickPin>{c});
    store->removeQuickPin(c.id);
    EXPECT_TRUE(store->quickPins().isEmpty());
    EXPECT_EQ(storedArray(key).size(), 0);
}

TEST_F(QuickPinsTest, OneDamagedPinCostsOnlyThatPinAndTheStoredValueIsKept)
{
    QJsonObject noTime = pinJson(QStringLiteral("no time"));
    noTime.remove(QStringLiteral("pinnedAt"));
    const QByteArray stored = json({pinJson(QStringLiteral("good")), noTime, 42});
    defaults.set(key, stored);

    auto store = makeStore();
    ASSERT_EQ(store->quickPins().size(), 1);
    EXPECT_EQ(store->quickPins().first().content, QStringLiteral("good"));
    EXPECT_TRUE(log().contains(QStringLiteral("QUICK_PINS_PARTIAL_DECODE | dropped=2 loaded=1")));
    EXPECT_EQ(defaults.dataValue(QStringLiteral("quickPins.unreadable")), stored);

    store->pinItem(QStringLiteral("new"));
    EXPECT_EQ(storedArray(key).size(), 2);
    EXPECT_EQ(defaults.dataValue(QStringLiteral("quickPins.unreadable")), stored);
}

TEST_F(QuickPinsTest, AnEmptyListLoadsQuietly)
{
    defaults.set(key, QByteArray("[]"));
    EXPECT_TRUE(makeStore()->quickPins().isEmpty());
    EXPECT_FALSE(defaults.contains(QStringLiteral("quickPins.unreadable")));
    EXPECT_FALSE(log().contains(QStringLiteral("QUICK_PINS")));
}

TEST_F(QuickPinsTest, AnUnreadableValueIsKeptAsideAndNeverOverwritten)
{
    const QVariant values[] = {QVariant(QByteArray("not json")), QVariant(QByteArray(R"({"id": "A", "content": "x"})")),
                               QVariant(QStringLiteral("a string, not data"))};
    for (const QVariant& value : values) {
        SCOPED_TRACE(value.toString().toStdString());
        DiagnosticLogger::shared().flush();
        QFile::remove(DiagnosticLogger::shared().logPath());
        defaults.remove(QStringLiteral("quickPins.unreadable"));
        defaults.set(key, value);
        auto store = makeStore();
        EXPECT_TRUE(store->quickPins().isEmpty());
        EXPECT_EQ(defaults.object(QStringLiteral("quickPins.unreadable")), value);
        EXPECT_TRUE(log().contains(QStringLiteral("STORED_LIST_KEPT_ASIDE | keptAs=quickPins.unreadable "
                                                  "key=quickPins reason=unreadable")));

        store->pinItem(QStringLiteral("after"));
        EXPECT_EQ(storedArray(key).size(), 1);
        EXPECT_EQ(defaults.object(QStringLiteral("quickPins.unreadable")), value);
    }
}

TEST_F(QuickPinsTest, EachDifferentUnreadableValueGetsAKeyOfItsOwn)
{
    defaults.set(key, QByteArray("first"));
    makeStore();
    // The same damage met at the next start is not copied twice.
    makeStore();
    defaults.set(key, QByteArray("second"));
    makeStore();
    EXPECT_EQ(defaults.dataValue(QStringLiteral("quickPins.unreadable")), QByteArray("first"));
    EXPECT_EQ(defaults.dataValue(QStringLiteral("quickPins.unreadable-2")), QByteArray("second"));
    EXPECT_FALSE(defaults.contains(QStringLiteral("quickPins.unreadable-3")));
}

} // namespace
