#pragma once

#include <QByteArray>
#include <QStringView>

#include "store/ItemText.h"

namespace quorvane {

// Holds the short Latin-1 texts of a history read in one go back to back
// in a few large blocks, rather than each in a heap block of its own (a
// header, the allocator's bookkeeping and rounding: some 30 bytes a text,
// and the holes a load leaves between them). A block lives while any of
// its texts does, so a packed history never holds more than it took when
// it was read, and gives a block back once its last text has gone; texts
// of other forms, and long ones, are made as usual.
//
// For one thread at a time; the texts it gives are like any others.
class TextPacker {
public:
    ItemText pack(QStringView text);

    // Texts up to this long are packed: a block is left with little room
    // unused at its end, and a text kept long after the others of its
    // block (a pin) keeps no more than a block.
    static constexpr qsizetype longestPacked = 1024;
    static constexpr qsizetype blockBytes = 16 * 1024;

private:
    QByteArray m_block;
    char* m_free = nullptr; // where the next text goes in m_block
    qsizetype m_room = 0;
};

} // namespace quorvane
