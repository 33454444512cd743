#include "ui/LogomarkView.h"

#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QSvgRenderer>

namespace quorvane {

LogomarkView::LogomarkView(int size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
    // The mark lives beside the symbols, whose lookup registers the resources.
    SymbolIcons::path(QStringLiteral("checkmark"));
}

QString LogomarkView::resourcePath(bool dark)
{
    return dark ? QStringLiteral(":/icons/quorvane-light.svg") : QStringLiteral(":/icons/quorvane.svg");
}

void LogomarkView::paintEvent(QPaintEvent*)
{
    QSvgRenderer renderer(resourcePath(Theme::isDark()));
    if (!renderer.isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(rect()));
}

} // namespace quorvane
