/*
 * Checks which storage notices reach the user and how they read. Each test gives StorageNotices a
 * lambda that appends "title: text" to a local list, so the list holds the notices in the order
 * they were shown. A repeated kind adds no entry, which is why the index of an entry depends on
 * the calls that were dropped before it.
 */
#include "app/StorageNotices.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace quorvane;

TEST(StorageNoticesTest, EachKindIsToldOnceInPlainWords)
{
    QStringList shown;
    StorageNotices notices([&](const QString& title, const QString& text) { shown << title + QStringLiteral(": ") + text; });

    // Seven calls give four entries: a second call of the same kind is dropped even when its path
    // or reason differs from the first.
    notices.historyNotSaved(QStringLiteral("No space left on device"), QStringLiteral("/home/u/.local/share/Quorvane/ClipboardHistory"));
    notices.historyNotSaved(QStringLiteral("No space left on device"), QStringLiteral("/elsewhere"));
    notices.historyKeptAside(QStringLiteral("/h/history.json.unreadable-20250301-140509"));
    notices.historyKeptAside(QStringLiteral("/h/history.json.unreadable-20250301-140510"));
    notices.settingsKeptAside(QStringLiteral("/c/settings.json.unreadable-1"), QStringLiteral("/c/settings.json"));
    notices.settingsNotSaved(QString(), QStringLiteral("/c/settings.json"));
    notices.settingsNotSaved(QStringLiteral("again"), QStringLiteral("/c/settings.json"));

    ASSERT_EQ(shown.size(), 4);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Clipboard History Not Saved: Quorvane cannot save your clipboard "
                                                   "history (No space left on device).")));
    EXPECT_TRUE(shown[0].contains(QStringLiteral("/home/u/.local/share/Quorvane/ClipboardHistory")));
    // The path ending in 140509 shows that the first call's text was used, not the second's.
    EXPECT_TRUE(shown[1].contains(QStringLiteral("\u201C/h/history.json.unreadable-20250301-140509\u201D")));
    EXPECT_TRUE(shown[2].contains(QStringLiteral("/c/settings.json.unreadable-1")));
    // The reason was empty, so the sentence ends without a pair of brackets, unlike the history
    // notice above.
    EXPECT_TRUE(shown[3].startsWith(QStringLiteral("Settings Not Saved: Quorvane cannot save its settings. ")));
}

TEST(StorageNoticesTest, SettingsThatCouldNotBeMovedAreSaidToBeLeftAlone)
{
    QStringList shown;
    StorageNotices notices([&](const QString& title, const QString& text) { shown << title + QStringLiteral(": ") + text; });
    // The same path for both arguments stands for a file that could not be moved, and this selects
    // the "left as it is" wording.
    notices.settingsKeptAside(QStringLiteral("/c/settings.json"), QStringLiteral("/c/settings.json"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Settings Not Read: ")));
    EXPECT_TRUE(shown[0].contains(QStringLiteral("left as it is")));
}

TEST(StorageNoticesTest, BoardsAreToldOncePerKindToo)
{
    QStringList shown;
    StorageNotices notices([&](const QString& title, const QString& text) { shown << title + QStringLiteral(": ") + text; });
    notices.boardsKeptAside(QStringLiteral("/d/Boards/boards.json.unreadable-20250301-140509"));
    notices.boardsKeptAside(QStringLiteral("/d/Boards/boards.json.unreadable-20250301-140510"));
    notices.boardsNotSaved(QStringLiteral("File too large"), QStringLiteral("/d/Boards"));
    notices.boardsNotSaved(QStringLiteral("File too large"), QStringLiteral("/d/Boards"));
    // The reason matches the boards notice just shown, yet this one still appears: repeats are
    // counted by kind, not by reason. Five calls make three entries.
    notices.historyNotSaved(QStringLiteral("File too large"), QStringLiteral("/d/ClipboardHistory"));
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Boards Kept Aside: ")));
    EXPECT_TRUE(shown[0].contains(QStringLiteral("\u201C/d/Boards/boards.json.unreadable-20250301-140509\u201D")));
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral("Boards Not Saved: Quorvane cannot save your boards (File too large).")));
    EXPECT_TRUE(shown[2].startsWith(QStringLiteral("Clipboard History Not Saved: ")));
}
