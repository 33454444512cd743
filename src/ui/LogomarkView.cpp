/*
 * Paints the app's SVG mark into a fixed square that lets the mouse through to what lies beneath.
 * It is rendered from the vector source at each paint.
 */
#include "ui/LogomarkView.h"

#include "ui/AppIcon.h"
#include "ui/SymbolIcons.h"

#include <QPainter>
#include <QSvgRenderer>

namespace quorvane {

LogomarkView::LogomarkView(int size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The mark lives beside the symbols, whose lookup registers the resources.
    SymbolIcons::path(QStringLiteral("checkmark"));
}

void LogomarkView::paintEvent(QPaintEvent*)
{
    QSvgRenderer renderer(AppIcon::resourcePath());
    // If the SVG cannot be loaded, the square stays blank.
    if (!renderer.isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(rect()));
}

} // namespace quorvane
