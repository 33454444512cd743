#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;

namespace quorvane {

// Carries one widget over a place in a scrolling list, cut to the list's
// viewport. It lives beside the list, in the list's parent, rather than in
// the viewport: an item view tells screen readers about its items only, so
// a widget inside its viewport could never be found or pressed by one.
// Wheel turns over it scroll the list, as they would inside the viewport.
class ViewportClip : public QWidget {
    Q_OBJECT
public:
    // Takes `content` as its child. The list must have its parent already.
    ViewportClip(QAbstractScrollArea& list, QWidget* content);

    QWidget* content() const { return m_content; }
    // Shows the content at `rect` (viewport coordinates): only the part
    // inside the viewport shows, none of it when it is scrolled away.
    void place(const QRect& rect);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QAbstractScrollArea& m_list;
    QPointer<QWidget> m_content;
};

} // namespace quorvane
