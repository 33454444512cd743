#pragma once

#include "picker/actions/ItemMenuModel.h"
#include "picker/preview/ToolTempFiles.h"
#include "store/ClipboardItem.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>

class QMenu;

namespace quorvane {

class ApplicationOpener;
class ClipboardManager;
class ItemActions;

// The menu a right click on a history row or a quick pin opens: its entries
// come from the item, the history's copy of it and what the system offers;
// it is shown at the pointer and hands the chosen entry to ItemActions.
// One menu serves every click: its window and its entries are made once
// and afterwards only changed where the next item's entries differ, since
// making a menu window and its entries is most of what opening one costs.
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
    ~ItemContextMenu() override;

    // What this build knows besides the item. A picture's copy for "Open in"
    // and sharing is written here; when it cannot be, those entries are
    // left out (and the failure logged).
    ItemMenuContext prepare(const ClipboardItem& item, Subject subject = Subject::historyItem) const;

    // Fills the menu for the item and opens it at `globalPos`; returns it.
    // The menu stays this object's, and is opened again for the next item.
    QMenu* popup(const ClipboardItem& item, const QPoint& globalPos, Subject subject = Subject::historyItem);

    // A menu of the entries that deletes itself once closed; `chosen` runs
    // with the entry picked.
    static QMenu* makeMenu(const QList<ItemMenuEntry>& entries, std::function<void(const ItemMenuEntry&)> chosen,
                           QWidget* parent = nullptr);

    // What the entries of a menu made here run, and which entry each of
    // its actions stands for now.
    struct Entries;

private:
    Services m_services;
    std::unique_ptr<QMenu> m_menu;
    std::shared_ptr<Entries> m_entries;
};

} // namespace quorvane
