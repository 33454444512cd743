#include "ai/ModelReply.h"

namespace quorvane {

QString stripThinking(const QString& reply)
{
    static const QString open = QStringLiteral("<think>");
    static const QString close = QStringLiteral("</think>");
    QString out;
    qsizetype pos = 0;
    while (pos < reply.size()) {
        const qsizetype start = reply.indexOf(open, pos, Qt::CaseInsensitive);
        if (start < 0) {
            out += reply.mid(pos);
            break;
        }
        out += reply.mid(pos, start - pos);
        const qsizetype end = reply.indexOf(close, start + open.size(), Qt::CaseInsensitive);
        if (end < 0)
            break;
        pos = end + close.size();
    }
    // Some servers send only the closing tag, the opening one being part
    // of the prompt's template: everything before it is thought.
    if (!out.contains(open, Qt::CaseInsensitive)) {
        const qsizetype stray = out.lastIndexOf(close, -1, Qt::CaseInsensitive);
        if (stray >= 0)
            out = out.mid(stray + close.size());
    }
    return out;
}

} // namespace quorvane
