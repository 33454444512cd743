#pragma once

// A history store on an in-memory clipboard and in-memory settings that
// does nothing by itself: no clipboard poll and, unless asked for, no
// delayed save, so that a benchmark measures only the work it drives. The
// history and the event log live in a folder of its own unless one is given.
//
//   bench::QuietStore quiet;
//   quiet.store.setItems(history);
//
// A fixture that holds more (a picker, a board) derives from it, so that its
// own parts are made after the store and go before it.
#include "QuietStoreTimings.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeFrontApplication.h"
#include "platform/fake/FakePasteboard.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace quorvane::bench {

class QuietStore {
public:
    struct Options {
        const Clock* clock = nullptr;
        // Where the history and the event log live; empty: `dir`.
        QString supportDir;
        // The store's own save a moment after each change, for what
        // measures saving.
        bool delayedSaves = false;
        // Settings in place before the store first reads them.
        std::function<void(UserDefaults&)> presets;
        // Settings kept in a file in `dir`, written as the program writes
        // them, instead of in memory only.
        bool settingsFile = false;
    };

    // The settings kept in a file, as the program keeps them: a change is
    // written as it is in use.
    static Options settingsInAFile()
    {
        Options options;
        options.settingsFile = true;
        return options;
    }

    QuietStore() : QuietStore(Options{}) {}
    explicit QuietStore(const Options& options)
        : defaults(options.settingsFile ? dir.filePath(QStringLiteral("settings.json")) : QString())
        , store(services(options))
    {
    }

    // A file of `size` bytes in `dir`, made in a moment (sparse); empty
    // when it could not be made.
    QString sparseFile(const QString& name, qint64 size)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(size) ? path : QString();
    }

    QTemporaryDir dir;
    FakePasteboard pasteboard;
    FakeFrontApplication front;
    UserDefaults defaults;
    ClipboardManager store;

private:
    // Runs before the store is made: the members above it already are.
    ClipboardManager::Services services(const Options& options)
    {
        const QString supportDir = options.supportDir.isEmpty() ? dir.path() : options.supportDir;
        DiagnosticLogger::shared().setLogDirectory(supportDir);
        if (options.presets)
            options.presets(defaults);
        ClipboardManager::Timings timings = test::quietStoreTimings();
        if (!options.delayedSaves)
            timings.saveDelayMs = 3600 * 1000;
        return {&pasteboard, &front, &defaults, options.clock, supportDir, timings};
    }
};

} // namespace quorvane::bench
