#pragma once

#include "ui/PickerEmptyState.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

namespace quorvane {

// Drawing shared by the picker's widgets and its list rows.
namespace PickerPainting {

// A named symbol, tinted, centred in `box` at `size` pixels (the design
// size, in the same unit as the type sizes), optionally turned about its
// centre.
void drawSymbol(QPainter& painter, const QString& name, const QRectF& box, qreal size, const QColor& color,
                qreal rotationDegrees = 0);

// A small key cap with the key's name, as the footer shows a key that has
// no symbol.
void drawKeyCap(QPainter& painter, const QRectF& box, const QString& key, const QFont& font, const QColor& color);
QSizeF keyCapSize(const QString& key, const QFont& font);

// An empty state: its symbol, title and detail centred in a column that
// wraps to the width.
int emptyStateHeight(PickerEmptyState state, int width);
void paintEmptyState(QPainter& painter, const QRect& rect, PickerEmptyState state);

} // namespace PickerPainting

} // namespace quorvane
