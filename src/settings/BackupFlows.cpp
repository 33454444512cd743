/*
 * Takes an export or import from its first dialog to the result card, with m_busy marking the job
 * under way. Dialogs and decisions run on the main thread; writing and reading the archive and
 * entering the boards run on worker threads, whose results come back through future watchers. An
 * export asks for a password and a destination, copies the data and writes it. An import checks
 * the envelope, asks for a password if needed, reads, lets the user choose between several kinds
 * and merges. BackupProgress, shared with the workers, carries progress one way and the request to
 * stop the other.
 */
#include "settings/BackupFlows.h"

#include "boards/BoardArchive.h"
#include "boards/BoardStore.h"
#include "platform/UserDefaults.h"
#include "settings/BackupDialogOverlay.h"
#include "settings/backup/BackupCrypto.h"
#include "settings/backup/BackupProgress.h"
#include "settings/backup/HistoryExport.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPointer>
#include <QSet>
#include <QtConcurrent>

namespace quorvane {

namespace {

const QString kCouldNotImport = QStringLiteral("Couldn't import");

struct BoardLoopResult {
    BoardMergeCounts counts;
};

} // namespace

BackupFlows::BackupFlows(const SettingsServices& services, BackupDialogOverlay* overlay, QWidget* dialogParent,
                         QObject* parent)
    : QObject(parent), m_services(services), m_overlay(overlay), m_dialogParent(dialogParent)
    , m_progress(std::make_shared<BackupProgress>())
{
    m_progressTimer.setInterval(100);
    // The program's end waits for every worker thread: none may run on.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &BackupFlows::cancel);
    // Workers only write a number into the shared progress; this timer reads it ten times a second
    // and tells the listeners on the main thread.
    connect(&m_progressTimer, &QTimer::timeout, this, [this] { Q_EMIT progressChanged(progress()); });
    if (m_overlay) {
        BackupDialogOverlay::Handlers handlers;
        handlers.exportWithPassword = [this](const QString& password) {
            // After the dialog has gone, on a later turn.
            QTimer::singleShot(0, this, [this, password]() mutable { runExportSavePanel(std::move(password)); });
        };
        handlers.unlock = [this](const QString& source, const QString& password) {
            performImportRead(source, password);
        };
        handlers.import = [this](const HistoryImportPayload& payload, const BackupChoices& choices) {
            performImportMerge(payload, choices);
        };
        m_overlay->setHandlers(handlers);
    }
}

BackupFlows::~BackupFlows()
{
    cancel();
    // That worker uses the store and the settings through bare pointers, so both must still exist
    // here. If no merge ran, the future counts as finished and nothing is waited for.
    m_historyWritten.waitForFinished();
}

void BackupFlows::cancel()
{
    // Without a job there is nothing to stop.
    if (m_busy)
        m_progress->requestStop();
}

int BackupFlows::progress() const { return m_progress->permille(); }

QString BackupFlows::proposedFileName(const QDate& day)
{
    // Year first, so that the files sort by day when sorted by name.
    return QStringLiteral("Quorvane Backup ") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".qvhistory");
}

// A kind counts only if it is both chosen and not empty, by the same sources runExportSavePanel()
// copies from: quick pins belong to the history, pinned items are the snippets.
bool BackupFlows::hasAnythingToExport() const
{
    const ClipboardManager* store = m_services.store;
    return (includes.history && store && !store->items().isEmpty())
           || (includes.history && store && !store->quickPins().isEmpty())
           || (includes.boards && m_services.boards && !m_services.boards->boards().isEmpty())
           || (includes.snippets && store && !store->pinnedItems().isEmpty());
}

void BackupFlows::setBusy(bool busy, const QString& text)
{
    m_busy = busy;
    m_busyText = text;
    m_progress->set(0);
    // A stop left over from the last job would end the new one at its start.
    if (busy)
        m_progress->clearStop();
    if (busy)
        m_progressTimer.start();
    else
        m_progressTimer.stop();
    // Sent last, when the flag, the text and the timer already agree for whoever asks.
    Q_EMIT busyChanged(busy);
}

void BackupFlows::showSummary(const QString& title, const QStringList& lines, bool isError)
{
    if (m_overlay)
        m_overlay->present(BackupDialog::Summary{title, lines, isError});
    // Sent without an overlay too, so that the end of a job is heard even when no card can show
    // it.
    Q_EMIT finished();
}

// --- Export ---------------------------------------------------------------------------

void BackupFlows::startExport()
{
    if (m_busy || !hasAnythingToExport() || !m_overlay)
        return;
    m_overlay->present(BackupDialog::ExportPassword{});
}

void BackupFlows::runExportSavePanel(QString password)
{
    // Without a chooser the flow ends as if the user had cancelled.
    const std::optional<QString> destination =
        m_services.chooseBackupDestination
            ? m_services.chooseBackupDestination(m_dialogParent, proposedFileName(QDate::currentDate()))
            : std::nullopt;
    // Time has passed since startExport() looked, so m_busy is tested again before a second job
    // could start.
    if (!destination || destination->isEmpty() || m_busy) {
        wipePassword(password);
        return;
    }
    // The snapshot, and the choices the result card will speak of.
    const BackupChoices choices = includes;
    // Filled on this thread, so that the worker is given copies and needs neither the store nor
    // the board library.
    HistoryExportRequest request;
    if (choices.history && m_services.store) {
        request.items = m_services.store->items();
        request.pins = m_services.store->quickPins();
    }
    if (choices.snippets && m_services.store)
        request.snippets = m_services.store->pinnedItems();
    if (choices.boards && m_services.boards) {
        request.boards = m_services.boards->boards();
        request.boardAssetsDir = m_services.boards->assetsBaseDirectory();
    }
    request.password = std::move(password);
    request.destination = *destination;
    request.tempDir = m_services.tempDir;
    request.version = m_services.version;
    // Comes before the worker starts, since it resets the progress and the stop flag the worker
    // goes by.
    setBusy(true, QStringLiteral("Exporting\u2026"));

    using Outcome = std::variant<HistoryExportReport, HistoryArchive::ArchiveError>;
    // A child of this object: if the flows are destroyed first, the watcher goes too and its
    // lambda never runs.
    auto* watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, choices] {
        watcher->deleteLater();
        const Outcome outcome = watcher->result();
        setBusy(false);
        const auto* error = std::get_if<HistoryArchive::ArchiveError>(&outcome);
        // The user stopped it and needs no card about that, but finished() is still sent.
        if (error && error->kind == HistoryArchive::ArchiveError::Kind::stopped)
            Q_EMIT finished();
        else if (error)
            showSummary(QStringLiteral("Couldn't export"), {error->errorDescription()}, true);
        else
            showSummary(QStringLiteral("Backup saved"),
                        BackupSummary::exportLines(choices, std::get<HistoryExportReport>(outcome)), false);
    });
    // The request, password included, is moved into the task. The progress is held by shared
    // pointer, so it outlives this object if the task does.
    watcher->setFuture(QtConcurrent::run([request = std::move(request), progress = m_progress]() mutable {
        return HistoryArchive::exportArchive(std::move(request), progress.get());
    }));
}

// --- Import ---------------------------------------------------------------------------

void BackupFlows::importHistoryFlow()
{
    if (m_busy)
        return;
    const std::optional<QString> source =
        m_services.chooseBackupToImport ? m_services.chooseBackupToImport(m_dialogParent) : std::nullopt;
    if (!source || source->isEmpty())
        return;
    // Reading the envelope is enough to tell whether a password is needed, so it happens here,
    // before the busy state.
    const auto parsed = HistoryArchive::readEnvelope(*source);
    if (const auto* error = std::get_if<HistoryArchive::ArchiveError>(&parsed)) {
        showSummary(kCouldNotImport, {error->errorDescription()}, true);
        return;
    }
    const HistoryArchive::Envelope& envelope = std::get<HistoryArchive::ParsedEnvelope>(parsed).envelope;
    // A round count no backup of ours carries is refused before the
    // password is asked for.
    const auto rounds = HistoryArchive::roundCount(envelope);
    // The round count matters only for deriving a key from a password, so an unencrypted backup is
    // not refused for it.
    if (const auto* error = std::get_if<HistoryArchive::ArchiveError>(&rounds); error && envelope.encrypted) {
        showSummary(kCouldNotImport, {error->errorDescription()}, true);
        return;
    }
    if (!envelope.encrypted)
        performImportRead(*source, QString());
    else if (m_overlay)
        m_overlay->present(BackupDialog::ImportPassword{*source, std::nullopt});
}

void BackupFlows::performImportRead(const QString& source, QString password)
{
    setBusy(true, QStringLiteral("Reading the backup\u2026"));
    // Without a store the limits keep their defaults.
    ExtractionLimits limits;
    // Items no merge could keep are counted, not built.
    if (m_services.store)
        limits.keepNewestItems = m_services.store->importableItemCount();
    using Outcome = std::variant<HistoryImportPayload, HistoryArchive::ArchiveError>;
    auto* watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, source] {
        watcher->deleteLater();
        const Outcome outcome = watcher->result();
        // Cleared before decide(), which may start the merge and set the busy state again.
        setBusy(false);
        if (const auto* payload = std::get_if<HistoryImportPayload>(&outcome)) {
            decide(*payload);
            return;
        }
        const auto& error = std::get<HistoryArchive::ArchiveError>(outcome);
        if (error.kind == HistoryArchive::ArchiveError::Kind::stopped) {
            Q_EMIT finished();
            return;
        }
        // The card comes back with the same source, and its Unlock leads to performImportRead()
        // again, so the user can try as often as needed.
        if (error.kind == HistoryArchive::ArchiveError::Kind::wrongPassword && m_overlay) {
            m_overlay->present(BackupDialog::ImportPassword{source, QStringLiteral("Wrong password \u2014 try again.")});
            // Nothing runs while the card waits for an answer, so this round counts as finished.
            Q_EMIT finished();
            return;
        }
        showSummary(kCouldNotImport, {error.errorDescription()}, true);
    });
    watcher->setFuture(QtConcurrent::run([source, secret = std::move(password), tempDir = m_services.tempDir,
                                          progress = m_progress, limits]() mutable {
        return HistoryArchive::read(source, std::move(secret), tempDir, progress.get(), limits);
    }));
}

// Has charge of the unpacked folder from here: it removes it, or hands it on with the payload to
// the merge or the selection dialog.
void BackupFlows::decide(const HistoryImportPayload& payload)
{
    const BackupChoices present{payload.itemCount() > 0 || !payload.pins.isEmpty(),
                                payload.boardCount() > 0,
                                !payload.snippets.isEmpty()};
    // Counts the kinds, not the entries. A backup with five items and nothing else gives 1 and
    // merges without asking; three pins and two snippets give 2, and the user chooses.
    const int kinds = int(present.history) + int(present.boards) + int(present.snippets);
    if (kinds == 0) {
        payload.cleanup();
        showSummary(QStringLiteral("Nothing to import"), {QStringLiteral("This backup file is empty.")}, false);
    } else if (kinds == 1) {
        performImportMerge(payload, present);
    } else if (m_overlay) {
        // From now on the overlay's copy of the payload decides about the folder: Import passes it
        // to the merge, anything else removes it.
        m_overlay->present(BackupDialog::ImportSelection{payload});
        Q_EMIT finished();
    }
}

void BackupFlows::performImportMerge(const HistoryImportPayload& payload, const BackupChoices& choices)
{
    setBusy(true, choices.boards ? QStringLiteral("Importing boards\u2026") : QStringLiteral("Importing\u2026"));
    // Two pieces of work end the merge, in either order: the history's
    // pictures leaving the unpacked folder, and the board loop. The folder
    // goes, and the result card comes, once both are done.
    // With a store, a third: the history's save after the merge, whose
    // failure (a full disk) the card must report.
    struct Pending {
        // Corrected below to the work there is: 3 with a store (pictures, save, boards), 1 without
        // (the board loop alone).
        int left = 2;
        ClipboardManager::ImportSummary summary;
        ImportCardSettings settings;
        BoardMergeCounts boards;
        std::optional<QString> notSaved;
    };
    auto pending = std::make_shared<Pending>();
    // Each piece of work calls its own copy, and all of them share `pending`. The guard is there
    // because the store may call back after the flows are gone.
    const auto oneDone = [guard = QPointer<BackupFlows>(this), pending, payload, choices] {
        if (--pending->left > 0 || !guard)
            return;
        guard->setBusy(false);
        // Not before the count reaches zero: the pictures and the board archives are still read
        // from this folder until then.
        payload.cleanup();
        guard->showSummary(BackupSummary::importTitle(pending->notSaved),
                           BackupSummary::importLines(choices, pending->summary, payload.skipped, pending->boards,
                                                      pending->settings, payload.tooLarge, pending->notSaved),
                           pending->notSaved.has_value());
    };

    if (m_services.store) {
        // Kinds the user did not choose stay empty here, and so have nothing to merge.
        ImportMerge::Incoming backup;
        if (choices.history) {
            backup.items = payload.items;
            backup.index = payload.index;
            backup.leftOutIds = payload.leftOutItemIds;
            backup.pins = payload.pins;
        }
        if (choices.snippets)
            backup.snippets = payload.snippets;
        ClipboardManager* store = m_services.store;
        // Raised before the merge gets oneDone, so that even an immediate call can't bring the
        // count to zero early.
        pending->left += 1;
        // Connected before the merge starts its save, so that no failure is missed.
        const QMetaObject::Connection failed =
            connect(store, &ClipboardManager::historySaveFailed, this, [pending](const QString& error) {
                // The first error is kept; later ones don't replace it.
                if (!pending->notSaved)
                    pending->notSaved = error;
            });
        pending->summary = store->mergeImportedHistory(backup, oneDone);
        // Pins and snippets go to the settings file, written on its own
        // thread: its outcome is known once the wait below is over.
        UserDefaults* settings =
            pending->summary.pinsAdded + pending->summary.snippetsAdded > 0 ? m_services.defaults : nullptr;
        // The save the merge started is told of, as a failure, on this
        // thread before the wait's end is.
        auto* saved = new QFutureWatcher<void>(this);
        connect(saved, &QFutureWatcherBase::finished, this, [saved, failed, oneDone, pending, settings] {
            saved->deleteLater();
            // A save that fails from now on has nothing to do with this import.
            QObject::disconnect(failed);
            // Null when neither pins nor snippets were added, so an error from some other write is
            // not put down to this import.
            if (settings) {
                settings->flush(); // written already: only tells the outcome
                if (settings->lastWriteError() && !pending->notSaved)
                    pending->notSaved = settings->lastWriteError();
            }
            oneDone();
        });
        // Waits on a worker thread, so the window keeps responding. The future is kept in a member
        // for the destructor to wait on.
        m_historyWritten = QtConcurrent::run([store, settings] {
            store->waitForHistoryWrites();
            if (settings)
                settings->waitForWrites();
        });
        saved->setFuture(m_historyWritten);
        pending->settings.maxRemember = m_services.store->settings().maxRemember;
        pending->settings.retentionPeriod = m_services.store->settings().retentionPeriod;
        pending->settings.saveHistoryToDisk = m_services.store->settings().saveHistoryToDisk;
    } else {
        // No store means no pictures to move and no save, which leaves the board loop as the only
        // piece.
        pending->left -= 1;
    }

    // Empty when boards were not chosen or there is no library. The loop then does nothing but
    // still reports its end, and the library pointer is never followed when null.
    const QStringList archives = choices.boards && m_services.boards ? payload.boardArchives : QStringList{};
    // Collected here because the loop runs on another thread and should not read the library's
    // list from there.
    QSet<QString> existing;
    if (m_services.boards)
        for (const Board& board : m_services.boards->boards())
            existing.insert(board.name);
    auto* watcher = new QFutureWatcher<BoardMergeCounts>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher, pending, oneDone] {
        watcher->deleteLater();
        pending->boards = watcher->result();
        oneDone();
    });
    // The library enters each board on its own thread, which must not wait
    // for this loop.
    // Boards the backup holds but that could not be unpacked count as
    // damaged: the user hears of every board the backup brought.
    const qint64 leftOut = choices.boards ? payload.boardsLeftOut : 0;
    watcher->setFuture(QtConcurrent::run([archives, existing, library = m_services.boards, progress = m_progress,
                                          leftOut] {
        BoardMergeCounts counts;
        // If one of four boards could not be unpacked, the count starts at 1 and the loop goes
        // through the other three.
        counts.damaged = leftOut;
        for (qsizetype i = 0; i < archives.size(); ++i) {
            // The library enters a board on the main thread, which no
            // longer answers once the program is ending.
            if (progress->stopRequested())
                break;
            const QString& archive = archives.at(i);
            // Only the name is read at first, so a board that clashes is counted without being
            // imported. One whose name can't be read goes on to the import, which settles whether
            // it is damaged.
            const std::optional<QString> name = BoardArchive::peekName(archive);
            if (name && existing.contains(*name)) {
                ++counts.nameClashes;
            } else if (const auto outcome = BoardArchive::importBoard(archive, *library);
                       const auto* result = std::get_if<BoardArchive::ImportResult>(&outcome)) {
                ++counts.added;
                counts.itemsSkipped += result->itemsSkipped;
                counts.itemsRefused += result->itemsRefused;
            } else {
                ++counts.damaged;
                // A board that fails does not end the loop; those after it still get their turn.
                DiagnosticLogger::shared().log(QStringLiteral("HISTORY_IMPORT_BOARD_FAILED"));
            }
            // Uses i + 1 because this board is done, whatever came of it: after the third of four
            // it reports 3 out of 4.
            progress->setWithin(0, 1000, double(i + 1), double(archives.size()));
        }
        return counts;
    }));
}

} // namespace quorvane
