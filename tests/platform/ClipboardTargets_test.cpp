// Which targets a payload is served as, and what a program asking for each
// is sent; and the in-memory server, which serves by the same rules.
#include "platform/ClipboardTargets.h"

#include "platform/fake/FakeClipboardServer.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Builds clipboard payloads from pairs of type and bytes, and checks what ClipboardTargets and
// FakeClipboardServer hand out for them. The table test asks one ClipboardTargets per payload for
// several targets and compares type, bytes and refusals. The server tests then go through
// offering, delivering and losing a selection, and through lending the primary selection and
// giving it back, where the id returned by each loan decides whether a return still has an effect.
PasteboardPayload payloadOf(std::initializer_list<std::pair<const char*, QByteArray>> formats)
{
    PasteboardPayload payload;
    for (const auto& [type, data] : formats)
        payload.set(QString::fromLatin1(type), data);
    return payload;
}

} // namespace

TEST(ClipboardTargets, TextIsOfferedUnderEveryNameProgramsAskFor)
{
    struct Case {
        const char* what;
        PasteboardPayload payload;
        // target -> what is sent (type, bytes); none: refused
        QList<std::tuple<const char*, const char*, std::optional<QByteArray>>> replies;
    };
    // The accented letter of "café" is two bytes in UTF-8 and the single byte e9 in Latin-1, so
    // STRING carries four bytes where UTF8_STRING carries five. A lone e9 is not valid UTF-8: it
    // goes out unchanged as UTF8_STRING, but STRING is refused.
    const QList<Case> cases{
        {"utf-8 that fits latin-1", payloadOf({{"text/plain;charset=utf-8", "café"}, {"text/plain", "café"}}),
         {{"UTF8_STRING", "UTF8_STRING", QByteArray("café")},
          {"TEXT", "UTF8_STRING", QByteArray("café")},
          {"STRING", "STRING", QByteArray("caf\xe9")},
          {"text/plain", "text/plain", QByteArray("café")}}},
        {"beyond latin-1", payloadOf({{"text/plain;charset=utf-8", "✓"}}),
         {{"UTF8_STRING", "UTF8_STRING", QByteArray("✓")},
          {"STRING", "", std::nullopt},
          {"text/plain", "text/plain", QByteArray("✓")}}},
        {"not utf-8 at all", payloadOf({{"text/plain", "caf\xe9"}}),
         {{"UTF8_STRING", "UTF8_STRING", QByteArray("caf\xe9")}, {"STRING", "", std::nullopt}}},
        {"a C string's trailing NULs", payloadOf({{"text/plain", QByteArray("end\0\0", 5)}}),
         {{"UTF8_STRING", "UTF8_STRING", QByteArray("end")},
          {"text/plain", "text/plain", QByteArray("end\0\0", 5)}}}, // the format itself as given
        {"no text", payloadOf({{"text/html", "<b>x</b>"}, {"image/png", "PNG"}}),
         {{"text/html", "text/html", QByteArray("<b>x</b>")},
          {"UTF8_STRING", "", std::nullopt},
          {"image/bmp", "", std::nullopt}}},
        {"a payload naming a meta-target", payloadOf({{"TARGETS", "forged"}, {"text/plain", "t"}}),
         {{"TARGETS", "", std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ClipboardTargets targets(c.payload);
        for (const auto& [target, type, bytes] : c.replies) {
            SCOPED_TRACE(target);
            const auto reply = targets.reply(QString::fromLatin1(target));
            // An assertion rather than an expectation: the lines below dereference both optionals
            // and need them to agree.
            ASSERT_EQ(reply.has_value(), bytes.has_value());
            // The list of offers must match the replies, or a program would be promised a target
            // and then refused it.
            EXPECT_EQ(targets.offers(QString::fromLatin1(target)), bytes.has_value());
            if (reply) {
                EXPECT_EQ(reply->type, QString::fromLatin1(type));
                EXPECT_EQ(reply->data, *bytes);
            }
        }
        // The forged TARGETS format in the last case must not show up among the names either.
        for (const QString& name : targets.names())
            EXPECT_FALSE(ClipboardTargets::isMetaTarget(name)) << name.toStdString();
    }
}

TEST(FakeClipboardServer, PlaysAPastingProgramByTheRealServersRules)
{
    FakeClipboardServer server;
    // The spies are connected before the offer, so no signal of the exchange is missed.
    QSignalSpy requested(&server, &ClipboardServer::requested);
    QSignalSpy delivered(&server, &ClipboardServer::delivered);
    QSignalSpy lost(&server, &ClipboardServer::lost);
    PasteboardPayload payload;
    payload.setPlainText(QStringLiteral("✓"));
    const quint64 id = server.offer(ClipboardServer::Selection::clipboard, payload);
    ASSERT_NE(id, 0u);

    EXPECT_FALSE(server.deliver(QStringLiteral("TARGETS")));
    EXPECT_FALSE(server.deliver(QStringLiteral("STRING"))) << "✓ does not fit Latin-1";
    EXPECT_TRUE(server.deliver(QStringLiteral("UTF8_STRING")));
    // Refused requests are counted too: TARGETS, STRING and UTF8_STRING make three, while only the
    // last one is delivered.
    EXPECT_EQ(requested.count(), 3);
    ASSERT_EQ(delivered.count(), 1);
    EXPECT_EQ(delivered.at(0).at(0).toULongLong(), id);

    // Stands for another program taking the clipboard: the offer is reported lost once, and
    // nothing can be delivered from it afterwards.
    server.takeSelection();
    ASSERT_EQ(lost.count(), 1);
    EXPECT_FALSE(server.current(ClipboardServer::Selection::clipboard).has_value());
    EXPECT_FALSE(server.deliver(QStringLiteral("UTF8_STRING"))) << "no longer ours";
}

TEST(FakeClipboardServer, LentPrimaryGivesTheUsersSelectionBack)
{
    FakeClipboardServer server;
    server.setForeignPrimary(QStringLiteral("the user's words"));
    const quint64 first = server.lendPrimary(QStringLiteral("lent"));
    // A second loan replaces the first without taking "lent" for the user's text. Returning the
    // first id then does nothing, and returning the second restores what the user had before both
    // loans.
    const quint64 second = server.lendPrimary(QStringLiteral("lent again"));
    EXPECT_EQ(server.primaryText(), QStringLiteral("lent again"));
    server.giveBackPrimary(first); // replaced already: nothing
    EXPECT_EQ(server.primaryText(), QStringLiteral("lent again"));
    server.giveBackPrimary(second);
    EXPECT_EQ(server.primaryText(), QStringLiteral("the user's words"));

    const quint64 third = server.lendPrimary(QStringLiteral("lent"));
    // The user selects something new during the loan, so giving back must leave that selection
    // alone rather than restore the older words.
    server.setForeignPrimary(QStringLiteral("selected since"));
    server.giveBackPrimary(third);
    EXPECT_EQ(server.primaryText(), QStringLiteral("selected since"));

    // With no selection before the loan, giving back leaves the primary selection empty instead of
    // holding on to the lent text.
    server.setForeignPrimary(std::nullopt);
    server.giveBackPrimary(server.lendPrimary(QStringLiteral("lent")));
    EXPECT_FALSE(server.primaryText().has_value());
}
