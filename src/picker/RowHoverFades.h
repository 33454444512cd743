#pragma once

#include <QHash>
#include <QObject>
#include <QUuid>

#include <optional>

class QVariantAnimation;

namespace quorvane {

// How lit the list's rows are while the pointer comes and goes. The row the
// pointer enters lights up over 0.15 s (ease-out), its buttons growing from
// 96 % as they fade in; the row it leaves goes dark over the same time while
// its buttons fade out on their own, ease-in over 0.1 s. A row that is not
// fading is simply lit or not. The animations are children of this object,
// which belongs to the list, so none outlives the picker view.
class RowHoverFades : public QObject {
    Q_OBJECT
public:
    struct Timings {
        int inMs = 150;
        int outMs = 150;
        int buttonsOutMs = 100;
    };
    // 0 is dark (no buttons), 1 fully lit.
    struct Look {
        qreal background = 0;
        qreal buttons = 0;
        qreal buttonScale = 1;
    };

    explicit RowHoverFades(QObject* parent = nullptr);

    void setTimings(const Timings& timings) { m_timings = timings; }
    void enter(const QUuid& rowId);
    void leave(const QUuid& rowId);
    // The rows changed: nothing fades any more.
    void clear();

    // How lit row `rowId` is now, while it fades; nothing once it is still.
    std::optional<Look> look(const QUuid& rowId) const;
    bool isFading() const { return !m_fades.isEmpty(); }

Q_SIGNALS:
    // Row `rowId` looks different: it is drawn again.
    void changed(const QUuid& rowId);

private:
    struct Fade {
        QVariantAnimation* background = nullptr;
        QVariantAnimation* buttons = nullptr;
        bool entering = true;
    };
    void start(const QUuid& rowId, bool entering);
    void finishIfStill(const QUuid& rowId);

    Timings m_timings;
    QHash<QUuid, Fade> m_fades;
};

} // namespace quorvane
