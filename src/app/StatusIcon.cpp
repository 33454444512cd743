/*
 * Builds the tray icon and its tooltip from the blocked flag alone, keeping no state between
 * calls. The badged icon is drawn anew on each call, one pixmap for each entry of kSizes.
 */
#include "app/StatusIcon.h"

#include "ui/AppIcon.h"
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QPixmap>

namespace quorvane {

namespace {

// Panels ask for 16 to 24 pixels, hi-dpi ones twice that; a picture drawn
// for each keeps the small triangle crisp instead of scaled.
constexpr int kSizes[] = {16, 22, 24, 32, 44, 48, 64};

} // namespace

QIcon StatusIcon::icon(bool keyboardBlocked)
{
    QIcon base = AppIcon::icon();
    // The symbol stands in when there is no application icon, so the badge still has a picture
    // under it.
    if (base.isNull())
        base = SymbolIcons::icon(QStringLiteral("doc.on.clipboard"));
    return keyboardBlocked ? withWarningBadge(base) : base;
}

QString StatusIcon::toolTip(bool keyboardBlocked, const std::optional<QString>& holder)
{
    if (!keyboardBlocked)
        return QStringLiteral("Quorvane");
    if (holder)
        return QStringLiteral("Keyboard input is blocked by ") + *holder
               + QStringLiteral(" \u2014 quit it, or lock and unlock your screen");
    return QStringLiteral("Keyboard input is blocked by another app \u2014 lock and unlock your screen to clear it");
}

QIcon StatusIcon::withWarningBadge(const QIcon& base)
{
    QIcon badged;
    for (const int size : kSizes) {
        QPixmap canvas(size, size);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        base.paint(&painter, canvas.rect());
        // Rounded to whole pixels: at 16 the badge is 9.6, so 10 pixels wide; at 64 it is 38.4, so
        // 38.
        const int badge = qRound(size * badgeShare);
        painter.drawPixmap(0, 0, SymbolIcons::pixmap(QStringLiteral("exclamationmark.triangle.fill"),
                                                     QSize(badge, badge), Theme::orange()));
        // Painting ends before the canvas is copied into the icon.
        painter.end();
        badged.addPixmap(canvas);
    }
    return badged;
}

} // namespace quorvane
