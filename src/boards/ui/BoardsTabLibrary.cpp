/*
 * Puts the board store behind the tab's library interface: reads and changes are forwarded at
 * once, and the signals of the store and the translator are merged into a single changed(). No
 * list is kept here, so a reader asks again after each changed(). The store is held by reference
 * and must outlive this object.
 */
#include "boards/ui/BoardsTabLibrary.h"

#include "boards/BoardTranslator.h"
#include "boards/BoardStore.h"

namespace quorvane {

StoreBoardsTabLibrary::StoreBoardsTabLibrary(BoardStore& store, QObject* parent)
    : BoardsTabLibrary(parent), m_store(store)
{
    connect(&store, &BoardStore::boardsChanged, this, &BoardsTabLibrary::changed);
    connect(&store, &BoardStore::loaded, this, &BoardsTabLibrary::changed);
    // Without a translator only the store's signals are relayed.
    if (BoardTranslator* translator = BoardTranslator::shared())
        connect(translator, &BoardTranslator::progressChanged, this, &BoardsTabLibrary::changed);
}

QList<Board> StoreBoardsTabLibrary::boards() const { return m_store.isLoaded() ? m_store.boards() : QList<Board>(); }

bool StoreBoardsTabLibrary::isLoaded() const { return m_store.isLoaded(); }

void StoreBoardsTabLibrary::deleteBoard(const QUuid& id) { m_store.deleteBoard(id); }

void StoreBoardsTabLibrary::togglePinned(const QUuid& id) { m_store.togglePinned(id); }

void StoreBoardsTabLibrary::setAccentColor(const QUuid& id, const std::optional<BoardAccentColor>& color)
{
    m_store.setAccentColor(id, color);
}

void StoreBoardsTabLibrary::reorderBoard(const QUuid& sourceId, const QUuid& targetId)
{
    m_store.reorderBoard(sourceId, targetId);
}

std::optional<BoardsTabRules::TranslationProgress> StoreBoardsTabLibrary::translatingBoard() const
{
    const BoardTranslator* translator = BoardTranslator::shared();
    // No translator and a translator at rest look the same to the tab.
    if (!translator || !translator->translatingBoard())
        return std::nullopt;
    const BoardTranslator::Progress p = *translator->translatingBoard();
    // Filled by position, so the order must stay that of the struct's members.
    return BoardsTabRules::TranslationProgress{p.id, p.current, p.total, p.target};
}

} // namespace quorvane
