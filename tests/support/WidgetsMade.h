#pragma once

#include <QChildEvent>
#include <QObject>

namespace quorvane::test {

// Counts the widgets made inside `watched` (a list's rows), for as long as
// it lives: a list that follows a change makes only the rows it shows.
class WidgetsMade : public QObject {
public:
    explicit WidgetsMade(QObject* watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child()->isWidgetType())
            ++count;
        return false;
    }
};

} // namespace quorvane::test
