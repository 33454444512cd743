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
class BoardItemSearch : public QObject {
    Q_OBJECT
public:
    // Up to this many characters of item texts are looked through at once
    // on the GUI thread: well under a millisecond's work.
    static constexpr qsizetype inlineCharacters = 256 * 1024;

    using QObject::QObject;

    // Which of `items` hold `query` (a BoardItemFilter::query()): true with
    // the flags in `shown` when known at once; else false, and answered()
    // brings them.
    bool ask(const QList<BoardItem>& items, const QString& query, std::vector<bool>& shown);
    // The question asked last is no longer wanted.
    void cancel();
    bool isSearching() const { return m_searching; }
    QString askedQuery() const { return m_query; }

Q_SIGNALS:
    void answered(const std::vector<bool>& shown);

private:
    QString m_query;
    bool m_searching = false;
    LatestSearch<std::vector<bool>> m_worker;
};

} // namespace quorvane
