#pragma once

// Waiting for a board panel to come to rest before a picture is taken of it.
#include "TestEnvironment.h"
#include "boards/BoardAssetThumbnail.h"

#include <QAbstractAnimation>
#include <QWidget>

namespace quorvane::test {

// Runs the event loop until everything under `root` is still: the steps
// queued for the next turn have run, every thumbnail asked for is made and
// in, and no animation under it is running. A busy machine only makes this
// take longer.
inline bool waitUntilStill(QWidget* root, int timeoutMs = patienceMs)
{
    return waitUntil(
        [root] {
            if (!waitPastTimers(0))
                return false;
            BoardAssetThumbnail::shared().waitForIdle();
            if (!waitPastPostedEvents())
                return false;
            for (const QAbstractAnimation* animation : root->findChildren<QAbstractAnimation*>())
                if (animation->state() == QAbstractAnimation::Running)
                    return false;
            return true;
        },
        timeoutMs);
}

} // namespace quorvane::test
