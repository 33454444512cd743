#include "ui/ScreenReaderEvents.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace quorvane::ScreenReaderEvents {

namespace {

QAccessible::UpdateHandler s_next = nullptr;
bool s_installed = false;

std::vector<Rule>& rules()
{
    static std::vector<Rule> all;
    return all;
}

bool renamesWhatNobodySees(const QAccessibleEvent& event)
{
    if (event.type() != QAccessible::NameChanged && event.type() != QAccessible::DescriptionChanged)
        return false;
    const QObject* object = event.object();
    return object && object->isWidgetType() && !static_cast<const QWidget*>(object)->isVisible();
}

void handOn(QAccessibleEvent* event)
{
    if (!passes(*event))
        return;
    // Handed on by putting the next handler (none: the desktop's bridge)
    // back for this one event. What the bridge asks meanwhile must not make
    // events of its own: they would go out unfiltered.
    QAccessible::installUpdateHandler(s_next);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(handOn);
}

} // namespace

void install()
{
    if (s_installed)
        return;
    s_installed = true;
    s_next = QAccessible::installUpdateHandler(handOn);
}

void silence(Rule rule)
{
    install();
    if (std::find(rules().cbegin(), rules().cend(), rule) == rules().cend())
        rules().push_back(rule);
}

bool passes(const QAccessibleEvent& event)
{
    if (renamesWhatNobodySees(event))
        return false;
    return std::none_of(rules().cbegin(), rules().cend(), [&](Rule rule) { return rule(event); });
}

} // namespace quorvane::ScreenReaderEvents
