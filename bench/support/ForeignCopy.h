#pragma once

// Another program's copy of a text on the clipboard, held by xclip, for
// the benchmarks that paste it on a real X server.
#include "XvfbServer.h"
#include "platform/Pasteboard.h"
#include "support/StallMeter.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace quorvane::bench {

class ForeignCopy {
public:
    explicit ForeignCopy(const QString& text)
        : m_size(text.size())
        , m_file(m_dir.filePath(QStringLiteral("copy.txt")))
    {
        QFile out(m_file);
        m_written = out.open(QIODevice::WriteOnly) && out.write(text.toUtf8()) >= 0;
    }

    bool isWritten() const { return m_written; }

    // Puts the copy on the clipboard and returns once `pasteboard` has
    // read it whole, as capture reads it; it stays there while the owner
    // lives.
    std::unique_ptr<test::ForeignClient> own(const Pasteboard& pasteboard) const
    {
        auto owner = std::make_unique<test::ForeignClient>(
            QStringLiteral("xclip"), QStringList{QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                                 QStringLiteral("clipboard"), QStringLiteral("-i"), m_file});
        StallMeter wait;
        wait.runUntil([&] { return pasteboard.contents().text.value_or(QString()).size() == m_size; },
                      std::chrono::seconds(30));
        return owner;
    }

private:
    QTemporaryDir m_dir;
    qsizetype m_size;
    QString m_file;
    bool m_written = false;
};

} // namespace quorvane::bench
