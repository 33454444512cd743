#pragma once

#include "platform/FileCopier.h"
#include "platform/FileError.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

// Copies files (and folders) into the boards' asset folders. A video of
// gigabytes takes many seconds to copy: such copies run on a worker thread
// of their own, one piece of work after another in the order asked, with
// their progress told as they go, so that the board keys and every window
// keep answering meanwhile. Small files are copied at once, their cost that
// of a moment.
//
// A copy that fails leaves no part of its target behind. A copy is made
// under a name of our own beside its target (partialPrefix() and the
// target's name) and renamed once whole, so a copy that the end of the
// process cut short is known by its name and swept at the next start.
class BoardAssetCopier : public QObject {
    Q_OBJECT
public:
    struct Copy {
        QString source; // a file or a folder; a link stands for what it points at
        QString target; // the new path
    };
    struct Outcome {
        std::optional<qint64> size; // the copy's size, once made
        FileError error;            // why not, otherwise
    };
    using Done = std::function<void(const QList<Outcome>&)>;

    // Files of this many bytes in all are copied at once.
    static constexpr qint64 directLimit = 1024 * 1024;

    explicit BoardAssetCopier(FileCopier& files = FileCopier::local(), QObject* parent = nullptr);
    // A copy under way is abandoned (its target removed); what waits is
    // dropped unanswered.
    ~BoardAssetCopier() override;

    // Copies each source to its target and tells `done` how each went, in
    // the order given, on this object's thread: before returning for small
    // files, else once the worker has copied them. `name` is what the
    // progress calls the work.
    void copy(const QList<Copy>& copies, const QString& name, Done done);

    struct Progress {
        QString name;
        qint64 copied = 0;
        qint64 total = 0; // bytes of its files; 0 when unknown (a folder)
    };
    // The work under way first, then what waits.
    QList<Progress> progress() const;
    bool isBusy() const;
    // The targets of the copies under way and waiting.
    QSet<QString> pendingTargets() const;

    // One copy, on the calling thread; `copied` hears the bytes copied so
    // far (of a folder: before each of its entries too) and stops the copy
    // by returning false.
    static Outcome copyNow(const Copy& copy, const std::function<bool(qint64 copied)>& copied = {},
                           FileCopier& files = FileCopier::local());

    // At quit: the copy under way stops and its partial goes, what waits is
    // dropped unanswered, and nothing is copied from then on.
    void abandon();

    // What a copy is called while it is made: no name a user or the
    // library gives a file starts so.
    static QString partialPrefix() { return QStringLiteral(".quorvane-partial-"); }
    // Removes the partial copies left in the asset folders under
    // `assetsBase` (one folder per board) by a process that ended during a
    // copy; returns their names, which are logged.
    static QStringList sweepPartials(const QString& assetsBase, FileCopier& files = FileCopier::local());

Q_SIGNALS:
    // Work began, moved on (a few times a second at most) or ended.
    void progressChanged();

private:
    struct Worker;
    FileCopier& m_files;
    std::unique_ptr<Worker> m_worker;
};

} // namespace quorvane
