#pragma once

#include "boards/BoardItem.h"

#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace quorvane {

// What a board panel row shows for its item, apart from any widget: the key
// that pastes it, the symbol of its file, its text preview and the words of
// its tooltips and drag chip.
namespace BoardRowText {

// The key that pastes the item at `index` together with Super+Alt: "1" to
// "9" for rows 0 to 8, "0" for row 9, "A" to "Z" for rows 10 to 35, none
// further down.
std::optional<QChar> hotkeyKey(int index);
// The modifiers the key badge names before the key.
QString hotkeyModifiers();
// "Press Super+Alt+K to paste this item — even when Quorvane isn't focused".
QString hotkeyHelp(QChar key);

// The symbol of a file or video tile without a picture, by the item's MIME
// type ("doc.richtext" for a PDF, "tablecells" for a spreadsheet, ...).
QString fileSymbol(const BoardItem& item);
// The symbol of the item's kind in its drag chip.
QString typeSymbol(BoardItemType type);

// Told after the item was moved to `index` from the keyboard: the key that
// pastes it now, or that it has none down there.
QString movedNotice(const BoardItem& item, int index);
// What a screen reader hears when the item is taken off the board:
// "Removed “label”".
QString removedNotice(const BoardItem& item);

// The thumbnail cache key of the item's file on the board: the board's id
// in upper case, "/", and the file name, or "-" when the item has none.
QString thumbnailKey(const QUuid& boardId, const BoardItem& item);

// A text item's content as the row shows it: line ends made line feeds.
// Rows work from the start of the text only, previewLimit characters,
// which is more than their labels keep (so a cut text still ends in an
// ellipsis) and never the whole of a text of megabytes.
QString previewText(const QString& content);
constexpr qsizetype previewLimit = 32768;
// The first line of the preview, untrimmed; the whole text when it has one.
QString collapsedPreview(const QString& content);
// A line break within the preview's part of the text.
bool isMultiLine(const QString& content);
// Long or many-lined texts get the control that shows all of them.
bool offersExpand(const QString& content);
constexpr int expandLength = 200;

// The drag chip: the count of the selection when the dragged row is one of
// two or more selected ones, else the item's own label (its user label
// when it has one), cut to 24 characters.
QString dragChipText(const BoardItem& item, const QSet<QUuid>& selected);
QString dragChipSymbol(const BoardItem& item, const QSet<QUuid>& selected);
bool dragsSelection(const BoardItem& item, const QSet<QUuid>& selected);

// Tooltips of the row's controls.
QString expandHelp(bool expanded);
QString inlineEditHelp();

} // namespace BoardRowText

} // namespace quorvane
