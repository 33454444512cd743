#pragma once

#include <QRectF>
#include <QString>

class QPainter;

namespace quorvane {

// A drawn keyboard key: a dark lip below a face with a soft rim, the key's
// name on it. Highlighted keys are darker; the greys follow the appearance.
class KeyCap {
public:
    static constexpr qreal side = 36;
    // Wide enough for `symbol`, at least a square.
    static qreal width(const QString& symbol);
    static void paint(QPainter& painter, const QRectF& key, const QString& symbol, bool highlight, bool dark);
};

} // namespace quorvane
