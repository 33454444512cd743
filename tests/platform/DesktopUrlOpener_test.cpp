// A link too long for the desktop's handler to be started with is refused
// before it reaches Qt, which would otherwise write it whole, with whatever
// text it carries, to standard error.
#include "platform/desktop/DesktopUrlOpener.h"

#include <QByteArray>
#include <QStringList>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

QStringList g_messages;

void collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_messages.append(message);
}

} // namespace

TEST(DesktopUrlOpener, ALinkLongerThanAProgramArgumentIsRefusedUnseen)
{
    const QByteArray secret(DesktopUrlOpener::maxUrlLength, 'k');
    const QUrl url = QUrl::fromEncoded("https://example.com/?q=" + secret, QUrl::StrictMode);
    ASSERT_TRUE(url.isValid());
    ASSERT_GT(url.toEncoded().size(), DesktopUrlOpener::maxUrlLength);

    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    DesktopUrlOpener opener;
    const bool opened = opener.openUrl(url);
    qInstallMessageHandler(previous);

    EXPECT_FALSE(opened);
    for (const QString& message : g_messages)
        EXPECT_FALSE(message.contains(QStringLiteral("kkkkkkkk"))) << "the link went to the log";
}
