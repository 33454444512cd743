#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace quorvane::test {

template <typename Pred>
bool waitUntil(Pred pred, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

} // namespace quorvane::test
