#pragma once

#include "TestEnvironment.h"
#include "XvfbServer.h"

#include <QRegularExpression>
#include <QStringList>

namespace quorvane::test {

// The qvpastetarget helper: a focused line edit in a foreign program that
// reports, a line each, "ready", "key <chord>" and "text <its text>".
class PasteTarget {
public:
    PasteTarget() : m_client(helperPath(QStringLiteral("qvpastetarget")), {}, {}, /*keepInputOpen=*/true) {}

    QStringList lines()
    {
        while (m_client.process().canReadLine())
            m_lines.append(QString::fromUtf8(m_client.process().readLine()).chopped(1));
        return m_lines;
    }
    bool waitForLine(const QString& line, int timeoutMs = 60000)
    {
        return waitUntil([&] { return lines().contains(line); }, timeoutMs);
    }
    qsizetype count(const QString& line) { return lines().count(line); }
    qint64 pid() { return m_client.process().processId(); }
    QStringList texts() { return lines().filter(QRegularExpression(QStringLiteral("^text "))); }

    // The line edit's latest text.
    QString text()
    {
        const QStringList all = texts();
        return all.isEmpty() ? QString() : all.last().mid(5);
    }
    bool waitForText(const QString& expected, int timeoutMs = 60000)
    {
        return waitUntil([&] { return text() == expected; }, timeoutMs);
    }

private:
    ForeignClient m_client;
    QStringList m_lines;
};

} // namespace quorvane::test
