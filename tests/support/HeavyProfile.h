#pragma once

// A profile as a heavy user has it after a long while, written with the
// program's own classes where the program reads it: the history and the
// board library under the support folder, the rest in the settings. The
// tests that prove an action costs the same on it as on a small one, and
// the benchmarks that time those actions, start from it.
//
// The heavy profile: 10,000 history items, among them three 5 MB texts
// (a minified JSON on one line, a log of short lines, prose); a 5 MB pin;
// a 5 MB snippet among 3,000 small ones; a board of 10,000 items in a
// library of 500,000 board items; 100,000 excluded applications. The light
// profile has the same shapes at a few hundredths of the size, so that the
// same actions can be compared on both.
#include "boards/Board.h"
#include "boards/BoardStore.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "store/ClipboardItem.h"
#include "store/HistoryFile.h"
#include "store/PinnedSnippet.h"
#include "store/QuickPin.h"
#include "store/QuickPinList.h"
#include "store/SnippetLibrary.h"
#include "store/StoreSettings.h"

#include <QDateTime>
#include <QDir>
#include <QString>

namespace quorvane::test {

class HeavyProfile {
public:
    struct Size {
        const char* name;
        int historyItems;
        qsizetype bigText; // characters in each of the big texts, the pin and the big snippet
        int smallSnippets;
        int bigBoardItems;
        int libraryItems; // in every board, the big one included
        int exclusions;
    };
    static constexpr Size heavy{"heavy", 10000, 5 * 1000 * 1000, 3000, 10000, 500000, 100000};
    static constexpr Size light{"light", 100, 50 * 1000, 30, 100, 5000, 1000};

    // What the actions look for: a word found in a small share of the
    // history and of the snippets, the big board's name, and the head of
    // each big text (the pin and the big snippet are the one-line JSON).
    static QString searchedWord() { return QStringLiteral("quince"); }
    static QString bigBoardName() { return QStringLiteral("Everything"); }
    static QString bigSnippetTitle() { return QStringLiteral("Fixture dump"); }

    // The big texts, each `size` characters long.
    static QString oneLineJson(qsizetype size)
    {
        QString text;
        text.reserve(size);
        text.append(QLatin1Char('['));
        for (int i = 0; text.size() < size; ++i)
            text.append(QStringLiteral(R"({"id":%1,"name":"record %1","tags":["alpha","beta"],"ok":true},)").arg(i));
        text.truncate(size - 1);
        text.append(QLatin1Char(']'));
        return text;
    }
    static QString logLines(qsizetype size)
    {
        QString text;
        text.reserve(size);
        for (int i = 0; text.size() < size; ++i)
            text.append(QStringLiteral("2026-12-18 08:%1:%2 worker-%3 INFO handled request %4 in %5 ms\n")
                            .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                            .arg(i % 60, 2, 10, QLatin1Char('0'))
                            .arg(i % 8)
                            .arg(i)
                            .arg(i % 97));
        text.truncate(size);
        return text;
    }
    static QString prose(qsizetype size)
    {
        static const QString paragraph = QStringLiteral(
            "The orchard keeps its rows of apple and pear, and along the wall the old trees lean toward the "
            "sun. Every autumn the fruit is gathered in baskets and carried to the barn, where it is sorted "
            "by hand: the sound ones stored, the bruised ones pressed.\n\n");
        QString text;
        text.reserve(size);
        while (text.size() < size)
            text.append(paragraph);
        text.truncate(size);
        return text;
    }

    // Writes the profile: the history and the boards under `supportDir`
    // (as AppDelegate::Services::supportDir names it), the rest into
    // `defaults`, the program's settings.
    static void write(const Size& size, const QString& supportDir, UserDefaults& defaults)
    {
        QDir().mkpath(supportDir);
        const Clock& clock = Clock::system();
        const QString json = oneLineJson(size.bigText);

        // Set up and past the first run: nothing but the program's own
        // windows takes the keyboard.
        defaults.setValues({{QStringLiteral("hasCompletedOnboarding"), true},
                            {QStringLiteral("hasSetInitialLoginItem"), true},
                            {QStringLiteral("hasSeenHoldCmdVHint"), true}});

        StoreSettings settings = StoreSettings::load(defaults);
        settings.maxRemember = size.historyItems;
        settings.customExcludedBundleIDs.clear();
        settings.customExcludedBundleIDs.reserve(size.exclusions);
        for (int i = 0; i < size.exclusions; ++i)
            settings.customExcludedBundleIDs.append(QStringLiteral("org.example.tool%1").arg(i));
        settings.save(defaults);

        // Newest first: the big texts among the recent ones, where a user
        // meets them.
        QList<ClipboardItem> history;
        history.reserve(size.historyItems);
        const QDateTime now = clock.now();
        for (int i = 0; i < size.historyItems; ++i) {
            QString text;
            switch (i) {
            case 1: text = json; break;
            case 3: text = logLines(size.bigText); break;
            case 5: text = prose(size.bigText); break;
            default:
                text = QStringLiteral("copied text %1 %2").arg(i).arg(i % 50 == 7 ? searchedWord() : QStringLiteral("plain"));
            }
            ClipboardItem item = ClipboardItem::makeText(text);
            item.timestamp = now.addSecs(-60 * i);
            history.append(item);
        }
        HistoryFile historyFile(supportDir + QStringLiteral("/ClipboardHistory"));
        historyFile.save(history);
        // The long texts go to files of their own first; the history names
        // them once they are on disk.
        historyFile.waitForTexts();
        historyFile.save(history);

        QuickPinList pins(defaults, clock);
        pins.set({QuickPin::make(json, now), QuickPin::make(QStringLiteral("a short pin"), now)});
        pins.save();

        SnippetLibrary snippets(defaults, clock);
        QList<PinnedSnippet> library;
        library.reserve(size.smallSnippets + 1);
        library.append(snippet(bigSnippetTitle(), json, now));
        for (int i = 0; i < size.smallSnippets; ++i)
            library.append(snippet(QStringLiteral("Snippet %1").arg(i),
                                   QStringLiteral("Reply number %1 %2").arg(i).arg(i % 50 == 7 ? searchedWord() : QStringLiteral("text")),
                                   now));
        snippets.set(library);
        snippets.save();

        // The big board first, then boards of 10,000 until the library
        // holds its count.
        BoardStore store(supportDir + QStringLiteral("/Boards"));
        QList<Board> boards;
        int made = 0;
        for (int b = 0; made < size.libraryItems; ++b) {
            const int count = std::min(size.bigBoardItems, size.libraryItems - made);
            boards.append(board(b == 0 ? bigBoardName() : QStringLiteral("Board %1").arg(b), count, now));
            made += count;
        }
        store.setBoards(boards);
        store.persist();
        store.drain();
    }

private:
    static PinnedSnippet snippet(const QString& title, const QString& content, const QDateTime& now)
    {
        PinnedSnippet s;
        s.id = QUuid::createUuid();
        s.title = title;
        s.content = content;
        s.createdAt = now;
        return s;
    }
    static Board board(const QString& name, int count, const QDateTime& now)
    {
        Board board;
        board.name = name;
        board.createdAt = board.updatedAt = now;
        board.items.reserve(count);
        for (int i = 0; i < count; ++i) {
            BoardItem item;
            item.type = BoardItemType::text;
            item.content = QStringLiteral("Board line %1 of %2").arg(i).arg(name);
            item.label = item.content;
            board.items.append(item);
        }
        return board;
    }
};

} // namespace quorvane::test
