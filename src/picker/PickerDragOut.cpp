#include "picker/PickerDragOut.h"

#include "ui/AppNotifications.h"
#include "ui/Motion.h"
#include "ui/TimingCurves.h"
#include "ui/Toast.h"
#include "picker/DragPreview.h"
#include "picker/PickerViewModel.h"
#include "platform/AppPaths.h"
#include "store/DiagnosticLogger.h"

#include <QDrag>
#include <QMimeData>
#include <QPropertyAnimation>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace quorvane {

bool PickerDragOut::s_dragging = false;

namespace {

constexpr qreal kFadedOpacity = 0.1;

void logNothingToDrag(const QString& kind)
{
    DiagnosticLogger::shared().log(QStringLiteral("DRAG_CANCELLED"),
                                   {{QStringLiteral("kind"), kind}, {QStringLiteral("reason"), QStringLiteral("empty")}});
}

} // namespace

PickerDragOut::PickerDragOut(PickerViewModel& model, QWidget& source, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_source(source)
    , m_runner([](QDrag& drag, Qt::DropActions actions) { return drag.exec(actions, Qt::CopyAction); })
{
}

PickerDragOut::~PickerDragOut() = default;

QString PickerDragOut::textReadyMessage()
{
    return QStringLiteral("Text ready \u2014 press Ctrl+V to paste");
}

QString PickerDragOut::tempDir() const
{
    return m_tempDir.isEmpty() ? AppPaths::current().tempDir() : m_tempDir;
}

bool PickerDragOut::dragRow(const NavigableRow& row, PickerTab tab)
{
    if (const ClipboardItem* item = row.item())
        return dragItem(*item);
    if (const QuickPin* pin = row.pin()) {
        const DragPayload payload = DragPayloadBuilder::forText(pin->content);
        run(payload.mimeData(), payload, Fade::picker);
        return true;
    }
    const PinnedSnippet* snippet = row.snippet();
    // Snippets listed among the search results of the clipboard tab are
    // not dragged.
    if (!snippet || tab != PickerTab::snippets)
        return false;
    const DragPayload payload = DragPayloadBuilder::forText(snippet->content);
    std::unique_ptr<QMimeData> data = payload.mimeData();
    data->setData(snippetRowType(), snippet->id.toByteArray(QUuid::WithoutBraces));
    m_model.beginSnippetDrag(snippet->id);
    run(std::move(data), payload, Fade::none);
    // Wherever it ended, the drag is over: a later drop of some other text
    // must never move a snippet.
    m_model.endSnippetDrag();
    return true;
}

bool PickerDragOut::dragItem(const ClipboardItem& item)
{
    const QList<ClipboardItem> items = m_model.dragItems(item);
    m_model.itemDragStarted();
    const DragPayloadBuilder builder(tempDir());

    if (PickerViewModel::usesMultiItemDrag(items)) {
        const DragPayload payload = builder.forItems(items);
        if (payload.isEmpty()) {
            logNothingToDrag(QStringLiteral("multi"));
            return false;
        }
        if (payload.text)
            m_model.offerDraggedText(*payload.text);
        const Qt::DropAction action = run(payload.mimeData(), payload, Fade::picker);
        // A copy never takes anything away, so the text is still there to
        // paste, whether the drop took it or not.
        if (payload.text && action != Qt::MoveAction) {
            const QString message = textReadyMessage();
            QTimer::singleShot(Motion::duration(m_timings.noticeDelayMs), &Toast::shared(),
                               [message] { Toast::show(message, Toast::Style::dragNotice); });
        }
        return true;
    }

    const DragPayload payload = builder.forItem(item);
    if (payload.isEmpty()) {
        logNothingToDrag(item.isImage ? QStringLiteral("image") : item.isFile ? QStringLiteral("file")
                                                                              : QStringLiteral("text"));
        return false;
    }
    run(payload.mimeData(), payload, Fade::picker);
    return true;
}

Qt::DropAction PickerDragOut::run(std::unique_ptr<QMimeData> data, const DragPayload& shown, Fade fade)
{
    // Qt deletes the drag once it is over; its parent only keeps it from
    // outliving the list when a runner does not.
    auto* drag = new QDrag(&m_source);
    drag->setMimeData(data.release());
    const qreal ratio = m_source.devicePixelRatioF();
    drag->setPixmap(DragPreview::compose(shown, ratio));
    drag->setHotSpot(DragPreview::hotSpot());

    if (fade == Fade::picker)
        beginFade();
    s_dragging = true;
    m_running = drag->mimeData();
    // Always a copy: nothing dragged out is ever taken away.
    const Qt::DropAction action = m_runner(*drag, Qt::CopyAction);
    m_running = nullptr;
    s_dragging = false;
    if (fade == Fade::picker) {
        endFade();
        // The picker closes, as after any action that takes the user
        // elsewhere.
        Q_EMIT AppNotifications::shared().dismissPicker();
    }
    return action;
}

void PickerDragOut::beginFade()
{
    QWidget* window = m_source.window();
    if (!window || !window->isVisible())
        return;
    // The windows beneath take the drop: the picker lets the pointer
    // through while it is nearly out of sight.
    if (QWindow* handle = window->windowHandle())
        handle->setFlag(Qt::WindowTransparentForInput, true);
    if (m_fade)
        m_fade->stop();
    const int ms = Motion::duration(m_timings.fadeMs);
    if (ms <= 0) {
        window->setWindowOpacity(kFadedOpacity);
        return;
    }
    auto* animation = new QPropertyAnimation(window, "windowOpacity", this);
    animation->setDuration(ms);
    animation->setStartValue(window->windowOpacity());
    animation->setEndValue(kFadedOpacity);
    animation->setEasingCurve(TimingCurves::easeOut());
    m_fade = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PickerDragOut::endFade()
{
    if (m_fade)
        m_fade->stop();
    QWidget* window = m_source.window();
    if (!window)
        return;
    if (QWindow* handle = window->windowHandle())
        handle->setFlag(Qt::WindowTransparentForInput, false);
    window->setWindowOpacity(1.0);
}

} // namespace quorvane
