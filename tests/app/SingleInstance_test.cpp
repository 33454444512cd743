#include "app/SingleInstance.h"
#include "TestEnvironment.h"

#include <QSignalSpy>
#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <thread>
#include <gtest/gtest.h>

using namespace quorvane;

TEST(SingleInstanceTest, SecondStartHandsItsArgumentsToTheFirst)
{
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    ASSERT_TRUE(first.claim({}));
    QSignalSpy spy(&first, &SingleInstance::activationRequested);

    // The second start blocks while it connects, so it runs on its own
    // thread while this one serves the first instance's socket.
    bool secondClaimed = true;
    std::thread second([&] {
        SingleInstance other(dir.path());
        secondClaimed = other.claim({QStringLiteral("/tmp/board.qvboard")});
    });
    ASSERT_TRUE(test::waitUntil([&] { return spy.count() == 1; }));
    second.join();
    EXPECT_FALSE(secondClaimed);
    EXPECT_EQ(spy.at(0).at(0).toStringList(), QStringList{QStringLiteral("/tmp/board.qvboard")});
}

TEST(SingleInstanceTest, StaleSocketOfACrashedInstanceIsTakenOver)
{
    QTemporaryDir dir;
    {
        QFile stale(dir.path() + QStringLiteral("/instance.sock"));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance instance(dir.path());
    EXPECT_TRUE(instance.claim({}));
}

TEST(SingleInstanceTest, ReleasedInstanceLetsTheNextOneClaim)
{
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    ASSERT_TRUE(first.claim({}));
    first.release();
    SingleInstance next(dir.path());
    EXPECT_TRUE(next.claim({}));
}

// A peer that announces a list of a billion strings, or one string without
// end, is cut off before it has sent more than a command line can hold; the
// instance keeps nothing of it.
TEST(SingleInstanceTest, AMessageLargerThanACommandLineIsCutOff)
{
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    ASSERT_TRUE(first.claim({}));
    QSignalSpy spy(&first, &SingleInstance::activationRequested);
    for (const quint32 count : {1u << 30, 1u}) {
        QLocalSocket peer;
        peer.connectToServer(first.socketPath());
        ASSERT_TRUE(test::waitUntil([&] { return peer.state() == QLocalSocket::ConnectedState; }));
        // The count, then bytes that read as one string of 1.6 GB after another.
        QByteArray head;
        QDataStream(&head, QIODevice::WriteOnly) << count;
        peer.write(head);
        const QByteArray piece(64 * 1024, 'a');
        qint64 written = 0;
        while (peer.state() == QLocalSocket::ConnectedState && written < 4 * SingleInstance::maxMessageBytes) {
            if (peer.bytesToWrite() < 4 * piece.size()) {
                peer.write(piece);
                written += piece.size();
            }
            peer.waitForBytesWritten(10);
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(test::waitUntil([&] { return peer.state() == QLocalSocket::UnconnectedState; })) << count;
        EXPECT_LT(written, 4 * SingleInstance::maxMessageBytes) << "the instance read on without end: " << count;
    }
    EXPECT_EQ(spy.count(), 0);
}
