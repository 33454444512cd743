#pragma once

#include "onboarding/Springs.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QPropertyAnimation;

namespace quorvane {

class RevealEffect;

// The staged arrival of a step's elements: each one comes in on its spring,
// the next after a short pause. With the desktop's animations off (asked
// again at every stage) the remaining elements show at once.
class StagedEntrance : public QObject {
    Q_OBJECT
public:
    explicit StagedEntrance(QObject* parent = nullptr);

    // The element's effect, its spring and the pause before the next one.
    void add(RevealEffect* effect, const Spring& spring, int pauseAfterMs = 0);

    // Hides every element and starts again from the first.
    void start();
    // The remaining elements come in at once (the step left the screen).
    void finishNow();
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    // Every element has been set on its way (the last spring may still settle).
    void finished();

private:
    struct Stage {
        QPointer<RevealEffect> effect;
        Spring spring;
        int pauseAfterMs;
    };

    void runStage();

    QList<Stage> m_stages;
    int m_next = 0;
    bool m_running = false;
    QTimer m_pause;
    QList<QPointer<QPropertyAnimation>> m_animations;
};

} // namespace quorvane
