/*
 * Both fill functions work the same way: empty the menu, read the model's state, then add actions
 * whose triggered signal calls back into the model. Titles and enabled states are a snapshot, so
 * the countdown line stays as it was until the next fill. The menu owns the actions, while the
 * model is the context of every connection.
 */
#include "picker/PickerHeaderMenus.h"

#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "picker/ClearRange.h"
#include "picker/PickerViewModel.h"

#include <QMenu>
#include <QPointer>

namespace quorvane::PickerHeaderMenus {

namespace {

QIcon menuSymbol(const QString& name)
{
    return QIcon(SymbolIcons::pixmap(name, QSize(14, 14), Theme::primaryText(), 2.0));
}

} // namespace

void fillPauseMenu(QMenu& menu, PickerViewModel& model)
{
    // Clearing deletes the actions the menu owns, and their connections with them; without it each
    // fill would add a second set of entries.
    menu.clear();
    QPointer<PickerViewModel> target(&model);
    if (model.isCapturePaused()) {
        QObject::connect(menu.addAction(QStringLiteral("Resume capture")), &QAction::triggered, &model,
                         [target] {
                             if (target)
                                 target->resumeCapture();
                         });
        menu.addSeparator();
        // A line to read, not to choose.
        menu.addAction(model.pauseCountdownText())->setEnabled(false);
        return;
    }
    struct Length {
        const char* title;
        std::optional<int> seconds;
    };
    const Length lengths[] = {
        {"Pause for 5 minutes", 300},
        {"Pause for 15 minutes", 900},
        {"Pause for 1 hour", 3600},
        {"Pause until I resume", std::nullopt},
    };
    for (const Length& length : lengths) {
        // Only the open-ended entry has no seconds, so the separator sets it apart from the three
        // timed ones.
        if (!length.seconds)
            menu.addSeparator();
        // `seconds` is captured by value because `lengths` is gone by the time an entry is chosen.
        QObject::connect(menu.addAction(QString::fromUtf8(length.title)), &QAction::triggered, &model,
                         [target, seconds = length.seconds] {
                             if (target)
                                 target->pauseCapture(seconds);
                         });
    }
}

void fillClearMenu(QMenu& menu, PickerViewModel& model)
{
    menu.clear();
    QPointer<PickerViewModel> target(&model);
    // Read once for the whole fill, so the ranges are all enabled or all disabled together; "Clear
    // All" below does not depend on it.
    const bool canClear = model.canClearRanges();
    for (const ClearRange range : allClearRanges()) {
        QAction* action = menu.addAction(menuSymbol(QStringLiteral("clock.arrow.circlepath")), clearRangeTitle(range));
        action->setEnabled(canClear);
        QObject::connect(action, &QAction::triggered, &model, [target, range] {
            if (target)
                target->clearRange(range);
        });
    }
    menu.addSeparator();
    QAction* all = menu.addAction(menuSymbol(QStringLiteral("trash.fill")), QStringLiteral("Clear All"));
    QObject::connect(all, &QAction::triggered, &model, [target] {
        if (target)
            target->requestClearAll();
    });
}

} // namespace quorvane::PickerHeaderMenus
