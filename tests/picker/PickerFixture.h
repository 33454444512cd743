#pragma once

// A store on fake ports, filled by the test, for the picker's tests.
#include "QuietStoreTimings.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakePasteboard.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <memory>

namespace quorvane::test {

class PickerStoreFixture {
public:
    PickerStoreFixture()
    {
        // Set before the store exists, so that whatever it logs while being built already lands in
        // this fixture's directory.
        DiagnosticLogger::shared().setLogDirectory(dir.path());
        ClipboardManager::Timings timings = quietStoreTimings();
        // One hour in milliseconds, far longer than a test runs.
        timings.saveDelayMs = 3600 * 1000;
        store = std::make_unique<ClipboardManager>(
            ClipboardManager::Services{&pasteboard, &front, &defaults, &clock, dir.path(), timings});
    }

    static ClipboardItem text(const QString& content) { return ClipboardItem::makeText(content); }
    static ClipboardItem image()
    {
        // Carries only the flag and the preview text; no picture is attached.
        ClipboardItem item;
        item.isImage = true;
        item.preview = QStringLiteral("Image \u2014 4 \u00D7 4");
        return item;
    }
    QuickPin pin(const QString& content) const { return QuickPin::make(content, clock.now()); }
    PinnedSnippet snippet(const QString& title, const QString& content) const
    {
        PinnedSnippet s;
        s.id = QUuid::createUuid();
        s.title = title;
        s.content = content;
        s.createdAt = clock.now();
        return s;
    }

    // Numbering starts at 0: texts(3) gives "item 0", "item 1", "item 2".
    QList<ClipboardItem> texts(int n, const QString& stem = QStringLiteral("item"))
    {
        QList<ClipboardItem> out;
        for (int i = 0; i < n; ++i)
            out.append(text(QStringLiteral("%1 %2").arg(stem).arg(i)));
        return out;
    }

    QString log()
    {
        // Flushed first so that lines still pending reach the file before it is read; an
        // unopenable file reads as empty.
        DiagnosticLogger::shared().flush();
        QFile f(DiagnosticLogger::shared().logPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir;
    FakePasteboard pasteboard;
    FakeFrontApplication front;
    UserDefaults defaults;
    ManualClock clock{QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC)};
    // Declared last, so it is destroyed first, while the ports and directory it was given still
    // exist.
    std::unique_ptr<ClipboardManager> store;
};

} // namespace quorvane::test
