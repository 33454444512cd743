#pragma once

// A store on fake ports for the tests of its operations: an in-memory
// clipboard and settings, a clock moved by hand, the history folder and the
// event log in a folder of the test's own. The poll and the delayed save
// are an hour away, so only the saves an operation makes itself reach disk.
#include "QuietStoreTimings.h"
#include "TestEnvironment.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakePasteboard.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace quorvane::test {

class StoreFixture : public ::testing::Test {
protected:
    StoreFixture() : clock(QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC))
    {
        DiagnosticLogger::shared().setLogDirectory(dir.path());
        timings.saveDelayMs = 3600 * 1000;
    }

    std::unique_ptr<ClipboardManager> makeStore()
    {
        ClipboardManager::Services services{&pasteboard, &front, &defaults, &clock, dir.path(), timings};
        services.userFolders = userFolders;
        auto store = std::make_unique<ClipboardManager>(services);
        lastStore = store.get();
        return store;
    }

    // Lets the work queued for a later turn of the event loop run.
    static void nextTurn()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Runs the event loop until what the last look at the clipboard found
    // is in the history: a copied text is judged on a worker thread first.
    static void awaitCapture(const ClipboardManager& store)
    {
        EXPECT_TRUE(quorvane::test::waitUntil([&] { return !store.hasCapturesInProgress(); }));
    }

    QString log() const
    {
        return quorvane::test::loggedText();
    }

    // The history file's records, empty when it was never written, once
    // the saves handed to the history's thread are done.
    QJsonArray savedHistory() const
    {
        if (lastStore)
            lastStore->waitForHistoryWrites();
        QFile f(dir.path() + QStringLiteral("/ClipboardHistory/history.json"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).array();
    }

    // A stored list as the JSON array it holds.
    QJsonArray storedArray(const QString& key) const
    {
        return QJsonDocument::fromJson(defaults.dataValue(key).value_or(QByteArray())).array();
    }

    static QByteArray json(const QJsonArray& array) { return QJsonDocument(array).toJson(QJsonDocument::Compact); }

    ClipboardItem textAt(const QString& text, qint64 secondsAgo) const
    {
        ClipboardItem item = ClipboardItem::makeText(text);
        item.timestamp = clock.now().addSecs(-secondsAgo);
        return item;
    }

    QTemporaryDir dir;
    FakePasteboard pasteboard;
    FakeFrontApplication front;
    UserDefaults defaults;
    ManualClock clock;
    ClipboardManager::Timings timings = quietStoreTimings();
    const UserFolders* userFolders = nullptr; // none: no screenshot folder is watched
    QPointer<ClipboardManager> lastStore;
};

inline QStringList contents(const QList<ClipboardItem>& items)
{
    QStringList out;
    for (const ClipboardItem& i : items)
        out << i.content.toString();
    return out;
}

} // namespace quorvane::test
