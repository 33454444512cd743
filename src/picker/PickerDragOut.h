#pragma once

#include "picker/DragPayload.h"
#include "picker/NavigableRow.h"
#include "picker/state/PickerTab.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QDrag;
class QMimeData;
class QPropertyAnimation;
class QWidget;

namespace quorvane {

class PickerViewModel;

// Drags rows out of the picker into other programs, or, on the snippets
// tab, within the list to reorder the snippets.
//
// A history row or a quick pin goes out as its file, its picture written
// as a PNG file, or its text; a selection of several items goes out as one
// drag of all of them (files and pictures first, then the texts joined),
// whose texts are also put on the clipboard (and a notice says so once the
// drag ends). While such a drag runs the picker fades almost out of sight
// and lets the pointer through to the windows beneath; when the drag ends,
// dropped or not, the picker comes back and closes. A snippet row drags
// its text and, unless snippets are listed by use, may reorder the library
// as it passes over the other rows; the picker stays.
//
// Every drag offers a copy only: nothing dragged out is ever taken away.
class PickerDragOut : public QObject {
    Q_OBJECT
public:
    struct Timings {
        int fadeMs = 180;
        int noticeDelayMs = 150;
    };
    // Runs the drag, offering `actions`, until it ends and says how it
    // ended; QDrag::exec() but for tests.
    using Runner = std::function<Qt::DropAction(QDrag& drag, Qt::DropActions actions)>;

    // `source` is the widget the drags start from (the list).
    PickerDragOut(PickerViewModel& model, QWidget& source, QObject* parent = nullptr);
    ~PickerDragOut() override;

    void setTimings(const Timings& timings) { m_timings = timings; }
    void setRunner(Runner runner) { m_runner = std::move(runner); }
    // Where pictures are written; by default the application's private
    // temporary folder.
    void setTempDir(const QString& dir) { m_tempDir = dir; }

    // Drags `row`, listed on `tab`, and returns once the drag has ended;
    // false when the row gives nothing to drag and no drag started.
    bool dragRow(const NavigableRow& row, PickerTab tab);

    // A drag out of the picker is running (the window must stay as it is).
    static bool isDragging() { return s_dragging; }
    // The data of the drag this object is running, else null: a drop that
    // carries it comes from our own list.
    const QMimeData* runningData() const { return m_running; }

    // The private type of a snippet row's drag; its data is the snippet's
    // identifier.
    static QString snippetRowType() { return QStringLiteral("application/x-quorvane-snippet-row"); }
    // The notice after a drag whose texts went onto the clipboard.
    static QString textReadyMessage();

private:
    enum class Fade { none, picker };
    bool dragItem(const ClipboardItem& item);
    Qt::DropAction run(std::unique_ptr<QMimeData> data, const DragPayload& shown, Fade fade);
    void beginFade();
    void endFade();
    QString tempDir() const;

    PickerViewModel& m_model;
    QWidget& m_source;
    Timings m_timings;
    Runner m_runner;
    QString m_tempDir;
    QPointer<QPropertyAnimation> m_fade;
    const QMimeData* m_running = nullptr;
    static bool s_dragging;
};

} // namespace quorvane
