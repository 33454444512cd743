#include "store/TextPacker.h"

namespace quorvane {

ItemText TextPacker::pack(QStringView text)
{
    const qsizetype n = text.size();
    if (n == 0 || n > longestPacked
        || (orOfWords(text.utf16(), n * qsizetype(sizeof(char16_t))) & 0xff00'ff00'ff00'ff00ULL) != 0)
        return ItemText(text);
    if (n > m_room) {
        m_block = QByteArray(blockBytes, Qt::Uninitialized);
        // Taken while the block has no other holder: written through
        // later, past the texts that share it, without a copy.
        m_free = m_block.data();
        m_room = m_block.size();
    }
    const qsizetype from = m_free - m_block.constData();
    const char16_t* in = text.utf16();
    for (qsizetype i = 0; i < n; ++i)
        m_free[i] = char(in[i]);
    m_free += n;
    m_room -= n;
    return ItemText::inBlock(m_block, from, n);
}

} // namespace quorvane
