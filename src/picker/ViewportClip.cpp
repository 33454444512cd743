#include "picker/ViewportClip.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QWheelEvent>

namespace quorvane {

ViewportClip::ViewportClip(QAbstractScrollArea& list, QWidget* content)
    : QWidget(list.parentWidget())
    , m_list(list)
    , m_content(content)
{
    // Only the content draws; the rest of the clip shows the list beneath.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    content->setParent(this);
    hide();
}

void ViewportClip::place(const QRect& rect)
{
    const QRect viewport = m_list.viewport()->geometry().translated(m_list.pos());
    const QRect target = rect.translated(viewport.topLeft());
    QRect shown = target.intersected(viewport);
    // Scrolled away it takes no room, but stays shown: hiding it would take
    // the keyboard focus from a field in it.
    if (shown.isEmpty())
        shown = QRect(target.top() < viewport.top() ? viewport.topLeft() : viewport.bottomLeft(), QSize(0, 0));
    if (m_content) {
        m_content->setGeometry(QRect(target.topLeft() - shown.topLeft(), target.size()));
        m_content->show();
    }
    setGeometry(shown);
    show();
    raise();
}

void ViewportClip::wheelEvent(QWheelEvent* event)
{
    QWidget* viewport = m_list.viewport();
    const QPointF at = viewport->mapFromGlobal(event->globalPosition());
    QWheelEvent forwarded(at, event->globalPosition(), event->pixelDelta(), event->angleDelta(), event->buttons(),
                          event->modifiers(), event->phase(), event->inverted(), event->source(),
                          event->pointingDevice());
    QCoreApplication::sendEvent(viewport, &forwarded);
    event->setAccepted(forwarded.isAccepted());
}

} // namespace quorvane
