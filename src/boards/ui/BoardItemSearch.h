#pragma once

#include "boards/BoardItem.h"
#include "boards/ui/LatestSearch.h"

#include <QList>
#include <QObject>
#include <QString>

#include <vector>

namespace quorvane {

// The board panel's search of the open board's items: which items hold a
// query, one flag per item. A board whose texts are short is looked
// through at once on the GUI thread; one whose texts come to more (half a
// million lines, a pasted log of megabytes) by a worker of the shared
// pool, so that no key waits for it, the list keeping its rows until the
// answer comes. An answer overtaken by a newer question is dropped.
//
// The worker reads the board a slice at a time, each a copy of its own:
// were it to share the board's whole list, the first edit meanwhile would
// copy the whole list on the GUI thread.
class BoardItemSearch : public QObject {
    Q_OBJECT
public:
    // Up to this many characters of item texts are looked through at once
    // on the GUI thread: well under a millisecond's work.
    static constexpr qsizetype inlineCharacters = 256 * 1024;
    // Items in one slice the worker reads: copied in a millisecond or so.
    static constexpr qsizetype sliceLength = 4096;

    using QObject::QObject;

    // Which of `items` hold `query` (a BoardItemFilter::query()): true with
    // the flags in `shown` when known at once; else false, and answered()
    // brings them. `items` is the board's own list, read until the answer
    // comes; the answer to a board changed meanwhile is to be asked again.
    bool ask(const QList<BoardItem>& items, const QString& query, std::vector<bool>& shown);
    // The question asked last is no longer wanted.
    void cancel();
    bool isSearching() const { return m_searching; }
    QString askedQuery() const { return m_query; }

Q_SIGNALS:
    void answered(const std::vector<bool>& shown);

private:
    // Hands the worker the next slice of the board.
    void askSlice();

    QString m_query;
    bool m_searching = false;
    const QList<BoardItem>* m_items = nullptr;
    std::vector<bool> m_flags; // the answer so far
    qsizetype m_next = 0;      // the first item of the slice asked for
    LatestSearch<std::vector<bool>> m_worker;
};

} // namespace quorvane
