#include "ui/GlassPill.h"

#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPen>

namespace quorvane {

namespace {

// Children paint over their parent, so the border that lies over the
// content is a child of its own, kept on top and blind to the mouse.
class PillBorder : public QWidget {
public:
    explicit PillBorder(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        GlassPill::paintBorder(painter, rect());
    }
};

} // namespace

GlassPill::GlassPill(QWidget* content, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_border = new PillBorder(this);
    if (content)
        setContent(content);
}

void GlassPill::setContent(QWidget* content)
{
    if (m_content == content)
        return;
    delete m_content;
    m_content = content;
    if (content)
        layout()->addWidget(content);
    m_border->raise();
}

QPainterPath GlassPill::capsule(const QRectF& frame)
{
    const qreal radius = std::min(frame.width(), frame.height()) / 2;
    QPainterPath path;
    path.addRoundedRect(frame, radius, radius);
    return path;
}

void GlassPill::paintBackground(QPainter& painter, const QRectF& frame)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(capsule(frame), Theme::glassBadgeFill());
    painter.restore();
}

void GlassPill::paintBorder(QPainter& painter, const QRectF& frame)
{
    // A stroke is centred on its path: inset by half its width, it lies
    // wholly inside the capsule.
    const qreal inset = borderWidth / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::glassSeparator(), borderWidth));
    painter.drawPath(capsule(frame.adjusted(inset, inset, -inset, -inset)));
    painter.restore();
}

void GlassPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBackground(painter, rect());
}

void GlassPill::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_border->setGeometry(rect());
}

} // namespace quorvane
