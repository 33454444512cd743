#pragma once

#include "settings/SettingsServices.h"
#include "settings/backup/BackupSummary.h"
#include "settings/backup/HistoryImport.h"

#include <QDate>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace quorvane {

class BackupDialogOverlay;
class BackupProgress;

// The export and import of history backups behind the Backup tab: the
// password and selection dialogs, the file choosers, the work on a worker
// thread with its progress, the merge and the result cards. One piece of
// work at a time; the window stays responsive meanwhile.
class BackupFlows : public QObject {
    Q_OBJECT
public:
    BackupFlows(const SettingsServices& services, BackupDialogOverlay* overlay, QWidget* dialogParent,
                QObject* parent = nullptr);
    ~BackupFlows() override;

    // The tab's switches; not kept anywhere.
    BackupChoices includes;
    bool hasAnythingToExport() const;
    bool isArchiveBusy() const { return m_busy; }
    // What runs now ("Exporting…") and how far it is, in thousandths.
    QString busyText() const { return m_busyText; }
    int progress() const;

    // "Quorvane Backup 2025-03-07.qvhistory".
    static QString proposedFileName(const QDate& day);

    // Export…: asks for the password, then where to save, then writes.
    void startExport();
    void runExportSavePanel(QString password);
    // Import…: asks which file, its password when it has one, what to merge.
    void importHistoryFlow();
    void performImportRead(const QString& source, QString password);
    void performImportMerge(const HistoryImportPayload& payload, const BackupChoices& choices);
    // Cancel: the work on the worker thread gives up at its next look (a
    // few milliseconds), leaving nothing behind; no result card follows.
    void cancel();

Q_SIGNALS:
    void busyChanged(bool busy);
    void progressChanged(int permille);
    // The work ended and its result card is up (for those who wait on it).
    void finished();

private:
    void setBusy(bool busy, const QString& text = {});
    void decide(const HistoryImportPayload& payload);
    void showSummary(const QString& title, const QStringList& lines, bool isError);

    SettingsServices m_services;
    QPointer<BackupDialogOverlay> m_overlay;
    QPointer<QWidget> m_dialogParent;
    bool m_busy = false;
    QString m_busyText;
    std::shared_ptr<BackupProgress> m_progress;
    QTimer m_progressTimer;
    // The wait for the history's save after a merge: it uses the store,
    // so it ends before this object does.
    QFuture<void> m_historyWritten;
};

} // namespace quorvane
