#pragma once

#include "picker/actions/ItemMenuModel.h"
#include "picker/preview/ToolTempFiles.h"
#include "store/ClipboardItem.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class QMenu;

namespace quorvane {

class ApplicationOpener;
class ClipboardManager;
class ItemActions;

// The menu a right click on a history row or a quick pin opens: built fresh
// for each click from the item, the history's copy of it and what the
// system offers, shown at the pointer, and handed to ItemActions once an
// entry is chosen.
class ItemContextMenu : public QObject {
    Q_OBJECT
public:
    struct Services {
        ClipboardManager* store = nullptr;
        ApplicationOpener* opener = nullptr; // none: no "Open in"
        ItemActions* actions = nullptr;
        ToolTempFiles temp;
    };

    // What the menu is for. A quick pin's text is no history item: its
    // label and edit entries would save nothing, so they are left out.
    enum class Subject { historyItem, quickPin };

    explicit ItemContextMenu(Services services, QObject* parent = nullptr);

    // What this build knows besides the item. A picture's copy for "Open in"
    // and sharing is written here; when it cannot be, those entries are
    // left out (and the failure logged).
    ItemMenuContext prepare(const ClipboardItem& item, Subject subject = Subject::historyItem) const;

    // Builds the menu and opens it at `globalPos`; returns it (it deletes
    // itself once closed).
    QMenu* popup(const ClipboardItem& item, const QPoint& globalPos, Subject subject = Subject::historyItem);

    // A menu of the entries; `chosen` runs with the entry picked.
    static QMenu* makeMenu(const QList<ItemMenuEntry>& entries, std::function<void(const ItemMenuEntry&)> chosen,
                           QWidget* parent = nullptr);

private:
    Services m_services;
};

} // namespace quorvane
