#pragma once

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "platform/UserDefaults.h"

// What the running program leaves in its data folder, as the tests that
// start the real program read it.
namespace quorvane::test {

// The program under test, as the build names it.
inline QString programBinary() { return QString::fromLocal8Bit(qgetenv("QUORVANE_BINARY")); }

// The settings the started program reads say the user is past the
// first-run window, so no welcome window takes the focus.
inline void markSetUpFinished()
{
    UserDefaults::standard().set(QStringLiteral("hasCompletedOnboarding"), true);
}

inline QString supportDir()
{
    return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Quorvane");
}

inline QString historyPath() { return supportDir() + QStringLiteral("/ClipboardHistory/history.json"); }

inline QString logPath() { return supportDir() + QStringLiteral("/quorvane.log"); }

inline QString readLog()
{
    QFile f(logPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

inline QJsonArray readHistory()
{
    QFile f(historyPath());
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).array() : QJsonArray();
}

// Whether the saved history holds an item with this text.
inline bool historyHolds(const QString& text)
{
    const QJsonArray items = readHistory();
    return std::any_of(items.begin(), items.end(), [&](const QJsonValue& v) {
        return v.toObject().value(QStringLiteral("content")).toString() == text;
    });
}

} // namespace quorvane::test
