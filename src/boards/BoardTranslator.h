#pragma once

#include "boards/Board.h"

#include <QObject>
#include <QUuid>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

class BoardStore;
class ClipboardManager;
class ItemAiRequests;
class Translator;

// Translates a whole board into a new board at the top of the library:
// text items one by one through the program's translation, pictures,
// files and videos carried over with their files, the language's name
// added to the board's name. The progress is published for the board's
// row. Main thread.
class BoardTranslator : public QObject {
    Q_OBJECT
public:
    struct Progress {
        QUuid id;      // the source board
        int current = 0; // text items handled
        int total = 0;   // text items of the board
        QString target;
        bool operator==(const Progress&) const = default;
    };
    // How a run ended: the new board with the number of texts that kept
    // their own words, or no board. When every text failed, no board is
    // made (it would only repeat the original) and `whyNone` says why: in
    // the words an item's failed translation shows, or the engine's own.
    struct Outcome {
        std::optional<Board> board;
        int failedCount = 0;
        std::optional<QString> whyNone;
    };

    BoardTranslator(BoardStore* boards, ClipboardManager* store, Translator* translator, ItemAiRequests* requests,
                    QObject* parent = nullptr);
    ~BoardTranslator() override;

    static BoardTranslator* shared();
    static void setShared(BoardTranslator* translator);

    // Whether the board rows offer translation now.
    bool isAvailable() const;
    std::optional<Progress> translatingBoard() const { return m_progress; }

    void translateBoard(const QUuid& boardId, const QString& target, std::function<void(Outcome)> done);

    // The notice that tells the user how translating the board named
    // `boardName` went.
    static QString notice(const QString& boardName, const Outcome& outcome);

Q_SIGNALS:
    void progressChanged();

private:
    BoardStore* m_boards;
    ClipboardManager* m_store;
    Translator* m_translator;
    ItemAiRequests* m_requests;
    std::optional<Progress> m_progress;
    QList<std::shared_ptr<std::function<void()>>> m_runs;
};

} // namespace quorvane
