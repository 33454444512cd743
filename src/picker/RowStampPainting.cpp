#include "picker/RowStampPainting.h"

#include "ui/ScreenReaderEvents.h"
#include "ui/Theme.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QWidget>

namespace quorvane::RowStampPainting {

namespace {

const char* const kStampProperty = "quorvaneRowStamp";

class HiddenStampAccessible : public QAccessibleWidget {
public:
    explicit HiddenStampAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Client) {}
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        state.offscreen = true;
        return state;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

QAccessibleInterface* stampAccessible(const QString&, QObject* object)
{
    if (object && object->isWidgetType() && object->property(kStampProperty).toBool())
        return new HiddenStampAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

bool insideStamp(const QObject* object)
{
    for (const QWidget* w = object && object->isWidgetType() ? static_cast<const QWidget*>(object) : nullptr; w;
         w = w->parentWidget())
        if (w->property(kStampProperty).toBool())
            return true;
    return false;
}

// Drops the requests to bring the row's own window buffer up to date.
class StampRepaintFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::UpdateRequest; }
};

// A stamp is laid out afresh for every row it draws: its parts are shown,
// hidden and renamed dozens of times a key press. None of that is on the
// screen, so none of it goes to a screen reader.
bool aboutAStamp(const QAccessibleEvent& event)
{
    return insideStamp(event.object());
}

} // namespace

void hideFromScreenReaders(QWidget& row)
{
    static const bool installed = [] {
        QAccessible::installFactory(stampAccessible);
        ScreenReaderEvents::silence(aboutAStamp);
        return true;
    }();
    Q_UNUSED(installed);
    row.setProperty(kStampProperty, true);
}

void takeAnySize(QWidget& row)
{
    if (QLayout* layout = row.layout())
        layout->setSizeConstraint(QLayout::SetNoConstraint);
    row.setMinimumSize(0, 0);
}

QPixmap picture(QWidget& row, const QSize& size, qreal ratio)
{
    QPixmap picture(size * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    row.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

void paintFading(QPainter& painter, const QRect& rect, const QPixmap& plain, const QPixmap& lit, QWidget* bar,
                 const RowHoverFades::Look& look)
{
    const qreal ratio = lit.devicePixelRatio();
    QRect barRect;
    QPixmap barPicture;
    if (bar && bar->isVisible()) {
        barRect = QRect(bar->mapTo(bar->window(), QPoint(0, 0)), bar->size()).translated(rect.topLeft());
        barPicture = picture(*bar, bar->size(), ratio);
    }

    painter.save();
    painter.setOpacity(1 - look.background);
    painter.drawPixmap(rect.topLeft(), plain);
    painter.setOpacity(look.background);
    if (barPicture.isNull()) {
        painter.drawPixmap(rect.topLeft(), lit);
    } else {
        // The lit row without its bar: where the bar lies, the row's own
        // ground; the bar comes and goes on its own.
        painter.setClipRegion(QRegion(rect) - QRegion(barRect));
        painter.drawPixmap(rect.topLeft(), lit);
        painter.setClipping(false);
        painter.fillRect(barRect, Theme::glassRowHover());
        painter.setOpacity(look.buttons);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF centre = QRectF(barRect).center();
        painter.translate(centre);
        painter.scale(look.buttonScale, look.buttonScale);
        painter.translate(-centre);
        painter.drawPixmap(barRect.topLeft(), barPicture);
    }
    painter.restore();
}

void paintOnlyWhenStamped(QWidget& row)
{
    row.installEventFilter(new StampRepaintFilter(&row));
}

} // namespace quorvane::RowStampPainting
