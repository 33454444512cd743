#pragma once

#include "boards/ui/BoardsTabRules.h"
#include "boards/ui/LatestSearch.h"

#include <QList>
#include <QObject>
#include <QString>


namespace quorvane {

// The items the Boards tab's search finds, kept until the search text or
// the library changes: one keystroke looks through the board texts once,
// however many parts of the picker ask for the rows.
//
// Texts are looked through on the GUI thread only while they are short;
// a library whose texts are long (one pasted log of megabytes) is searched
// by a worker of the shared pool, so that no key waits for it. Until the
// worker answers, the items of the last answer stay listed (without those
// of boards gone meanwhile), and `answered()` tells when the new ones are
// there. An answer overtaken by a newer question is dropped.
class BoardsTabSearch : public QObject {
    Q_OBJECT
public:
    // Up to this many characters of item texts are looked through at once
    // on the GUI thread: well under a millisecond's work.
    static constexpr qsizetype inlineCharacters = 256 * 1024;

    using QObject::QObject;

    // The items found for this text in these boards: the answer when it is
    // known, else the last one while a worker looks.
    QList<BoardsTabRules::ItemResult> results(const QList<Board>& boards, const QString& searchText);
    // A worker is looking for the latest question.
    bool isSearching() const { return m_searching; }

Q_SIGNALS:
    // A worker's answer replaced the results.
    void answered();

private:
    void start(const QList<Board>& boards, const QString& query);

    QList<Board> m_boards;
    QString m_query;
    bool m_asked = false;
    bool m_searching = false;
    QList<BoardsTabRules::ItemResult> m_results;
    LatestSearch<QList<BoardsTabRules::ItemResult>> m_worker;
};

} // namespace quorvane
