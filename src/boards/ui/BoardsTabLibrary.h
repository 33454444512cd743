#pragma once

#include "boards/Board.h"
#include "boards/ui/BoardsTabRules.h"

#include <QObject>
#include <optional>

namespace quorvane {

class BoardStore;

// What the Boards tab reads and changes of the board library itself:
// the list, a translation at work, and the changes a row makes without
// asking the picker (pin, colour, order) or after asking the user (delete).
class BoardsTabLibrary : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // None while the library is still being read (isLoaded()): the tab
    // waits for changed() rather than for the reading.
    virtual QList<Board> boards() const = 0;
    virtual bool isLoaded() const { return true; }
    virtual std::optional<BoardsTabRules::TranslationProgress> translatingBoard() const { return std::nullopt; }
    virtual void deleteBoard(const QUuid& id) = 0;
    virtual void togglePinned(const QUuid& id) = 0;
    virtual void setAccentColor(const QUuid& id, const std::optional<BoardAccentColor>& color) = 0;
    virtual void reorderBoard(const QUuid& sourceId, const QUuid& targetId) = 0;

Q_SIGNALS:
    // The list, or the translation at work, changed.
    void changed();
};

// The tab on the program's board library.
class StoreBoardsTabLibrary : public BoardsTabLibrary {
    Q_OBJECT
public:
    explicit StoreBoardsTabLibrary(BoardStore& store, QObject* parent = nullptr);

    QList<Board> boards() const override;
    bool isLoaded() const override;
    void deleteBoard(const QUuid& id) override;
    void togglePinned(const QUuid& id) override;
    void setAccentColor(const QUuid& id, const std::optional<BoardAccentColor>& color) override;
    void reorderBoard(const QUuid& sourceId, const QUuid& targetId) override;
    std::optional<BoardsTabRules::TranslationProgress> translatingBoard() const override;

private:
    BoardStore& m_store;
};

} // namespace quorvane
