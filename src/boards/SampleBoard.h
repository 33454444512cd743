#pragma once

#include "boards/BoardItem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

namespace quorvane {

class BoardStore;

// The sample board a new user can paste from at once, and the sample text
// file that shows the "## " section format the Add Text dialog reads.
namespace SampleBoard {

// The address of the "Link" item.
QString linkAddress();

// The board's six items, in order: greeting, drawn image, link, code,
// drawn PDF, how to make your own. The two files are drawn now and stored
// in the folder of `boardId`; one that cannot be made is left out.
QList<BoardItem> items(BoardStore& library, const QUuid& boardId);

// The five text items of the sample text file.
QList<BoardItem> textItems();
// The sample text file: four comment lines, then one "## " section per
// text item, each followed by an empty line.
QString fileContent();

// The drawings, exposed for tests: a 480 x 240 PNG (drawn at twice that in
// pixels) and a one-page US Letter PDF. Empty when drawing failed.
QByteArray drawImage();
QByteArray drawPdf();

} // namespace SampleBoard

} // namespace quorvane
