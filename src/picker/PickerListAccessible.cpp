#include "picker/PickerListAccessible.h"

#include "picker/PickerListModel.h"
#include "picker/PickerListView.h"
#include "picker/PickerRowDelegate.h"
#include "picker/PickerViewModel.h"
#include "ui/AccessibleFactory.h"
#include "ui/ItemRowActions.h"
#include "ui/ScrolledAway.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

namespace quorvane {

namespace {

// Which entry an interface stands for, across rebuilds of the entries: a
// row by its identifier, the headers and the empty state by their kind.
struct EntryKey {
    PickerListEntry::Kind kind = PickerListEntry::Kind::separator;
    QUuid rowId;
    bool operator==(const EntryKey&) const = default;
};

size_t qHash(const EntryKey& key, size_t seed = 0)
{
    return qHashMulti(seed, int(key.kind), key.rowId);
}

bool isExposed(const PickerListEntry& entry)
{
    switch (entry.kind) {
    case PickerListEntry::Kind::row:
    case PickerListEntry::Kind::pinnedHeader:
    case PickerListEntry::Kind::snippetHeader:
    case PickerListEntry::Kind::emptyState:
        return true;
    case PickerListEntry::Kind::separator:
    // The add button and form are widgets beside the list, found there.
    case PickerListEntry::Kind::addSnippetButton:
    case PickerListEntry::Kind::addSnippetForm:
        return false;
    }
    return false;
}

EntryKey keyOf(const PickerListEntry& entry)
{
    return {entry.kind, entry.row ? entry.row->rowId() : QUuid()};
}

// The row of the entry `key` stands for among those the list has laid out;
// -1 when it has gone. The model finds a row's place in the whole plan,
// and a copy on top pushes the last laid-out row past the page: there it
// has no entry to read until the list scrolls that far.
int laidOutRow(const PickerListModel& model, const EntryKey& key)
{
    if (key.kind == PickerListEntry::Kind::row) {
        const int row = model.rowOfId(key.rowId);
        return model.entry(row) ? row : -1;
    }
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.entry(row)->kind == key.kind)
            return row;
    return -1;
}

// A control of a row, known by what it does rather than where it is.
using ControlKey = RowControl::Key;

// Runs `work` on the list after the current event: a press may rebuild
// the lists or close the picker, which would take this interface with it.
void later(PickerListView* list, std::function<void(PickerListView&)> work)
{
    QTimer::singleShot(0, list, [guard = QPointer<PickerListView>(list), work = std::move(work)] {
        if (guard)
            work(*guard);
    });
}

// Shown on screen: the list's window is up and `rect` (viewport
// coordinates) lies within the list's view, with no card over the list.
bool onScreen(const PickerListView& list, const QRect& rect)
{
    return list.isVisible() && list.viewport()->isVisible() && list.viewport()->rect().intersects(rect)
           && !isCovered(&list);
}

class RowAccessible;

class ControlAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ControlAccessible(RowAccessible& row, ControlKey key) : m_row(row), m_key(key) {}

    // Whether the row still offers it is found when its children are
    // listed: telling that needs the row laid out, which a screen reader's
    // event must not wait for.
    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QString text(QAccessible::Text t) const override
    {
        const std::optional<RowControl> control = current();
        if (!control)
            return {};
        if (t == QAccessible::Name)
            return control->name;
        if (t == QAccessible::Description && control->kind == RowControl::Kind::labelChip)
            return QStringLiteral("Edit the label");
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    // A card over the list takes every press, as it takes the pointer's.
    QStringList actionNames() const override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override;

private:
    std::optional<RowControl> current() const;

    RowAccessible& m_row;
    ControlKey m_key;
};

// A row, a section header or the empty state of the list.
class RowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RowAccessible(PickerListView& list, EntryKey key) : m_list(&list), m_key(key) {}
    ~RowAccessible() override { dropControls([](const ControlKey&) { return true; }); }

    PickerListView* list() const { return m_list; }
    // The entry's place in the list now; -1 when it has gone. A screen
    // reader holds this interface across any change of the rows.
    int listRow() const { return m_list ? laidOutRow(m_list->listModel(), m_key) : -1; }
    // The entry itself now; null when it has gone.
    const PickerListEntry* entryNow() const
    {
        const int row = listRow();
        return row >= 0 ? m_list->listModel().entry(row) : nullptr;
    }
    QList<RowControl> controls() const { return m_key.kind == PickerListEntry::Kind::row && m_list ? m_list->rowControls(listRow()) : QList<RowControl>(); }
    bool isShowing() const
    {
        const int row = listRow();
        return row >= 0 && onScreen(*m_list, m_list->entryRect(row));
    }

    bool isValid() const override { return listRow() >= 0; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        return m_list ? m_list->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override { return m_list ? QAccessible::queryAccessibleInterface(m_list) : nullptr; }

    int childCount() const override { return int(controls().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<RowControl> shown = controls();
        if (index < 0 || index >= shown.size())
            return nullptr;
        const RowControl& control = shown.at(index);
        const ControlKey key = control.key();
        auto* self = const_cast<RowAccessible*>(this);
        // Buttons the row no longer offers (pin turned unpin) go.
        self->dropControls([&shown](const ControlKey& each) {
            return std::none_of(shown.begin(), shown.end(), [&each](const RowControl& c) { return each == c.key(); });
        });
        if (const auto found = m_controls.constFind(key); found != m_controls.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto* made = new ControlAccessible(*self, key);
        self->m_controls.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const QList<RowControl> shown = controls();
        for (int i = 0; i < shown.size(); ++i) {
            const auto found = m_controls.constFind(shown.at(i).key());
            if (found != m_controls.constEnd() && QAccessible::accessibleInterface(*found) == child)
                return i;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* each = child(i); each && each->rect().contains(x, y))
                return each;
        return nullptr;
    }

    QAccessible::Role role() const override
    {
        return m_key.kind == PickerListEntry::Kind::row ? QAccessible::ListItem : QAccessible::StaticText;
    }
    QString text(QAccessible::Text t) const override
    {
        const PickerListEntry* entry = entryNow();
        if (!entry)
            return {};
        if (t == QAccessible::Description) {
            // What went wrong with a translation or a transform, which the
            // row shows in a line of its own below its text.
            const ClipboardItem* item = entry->row ? entry->row->item() : nullptr;
            QStringList errors;
            if (item && item->translationError())
                errors << *item->translationError();
            if (item && item->transformError())
                errors << *item->transformError();
            return errors.join(QLatin1Char('\n'));
        }
        if (t != QAccessible::Name)
            return {};
        return PickerListModel::entryText(*entry);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        const int row = listRow();
        if (row < 0)
            return {};
        const QRect shown = PickerRowDelegate::rowRect(m_list->entryRect(row));
        return QRect(m_list->viewport()->mapToGlobal(shown.topLeft()), shown.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const int row = listRow();
        if (row < 0) {
            state.invisible = true;
            return state;
        }
        state.invisible = !m_list->isVisible();
        state.offscreen = !isShowing();
        if (m_key.kind != PickerListEntry::Kind::row) {
            state.readOnly = true;
            return state;
        }
        const PickerListEntry& entry = *m_list->listModel().entry(row);
        const PickerViewModel& model = m_list->viewModel();
        // The keyboard's highlight is what Return pastes: the selected row,
        // and the focused one while the list has the keyboard and none of
        // the row's buttons has it.
        const bool lit = row == m_list->keyboardRow();
        state.active = lit;
        state.selectable = true;
        state.selected = lit;
        state.focusable = true;
        state.focused = lit && m_list->hasFocus() && !m_list->keyboardControlKey();
        if (const ClipboardItem* item = entry.row->item()) {
            // Chosen for a multi-paste or a merge: checked, while a choice
            // is being made.
            state.checkable = !model.selectedIds().isEmpty();
            state.checked = model.selectionOrder(item->id) > 0;
        }
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface && m_key.kind == PickerListEntry::Kind::row)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        if (!m_list || isCovered(m_list))
            return {};
        QStringList names{pressAction(), showMenuAction()};
        // History items are chosen for a multi-paste or a merge one by one.
        if (const PickerListEntry* entry = entryNow(); entry && entry->row && entry->row->item())
            names.append(toggleAction());
        return names;
    }
    QString localizedActionDescription(const QString& name) const override
    {
        const QString described = ItemRowActions::description(name);
        return described.isEmpty() ? QAccessibleActionInterface::localizedActionDescription(name) : described;
    }
    QStringList keyBindingsForAction(const QString& name) const override { return ItemRowActions::keyBindings(name); }
    void doAction(const QString& name) override
    {
        if (!m_list || listRow() < 0 || isCovered(m_list))
            return;
        const EntryKey key = m_key;
        const auto rowNow = [key](PickerListView& list) {
            return list.listModel().rowOfId(key.rowId);
        };
        if (name == pressAction()) {
            later(m_list, [rowNow](PickerListView& list) {
                if (const int row = rowNow(list); row >= 0)
                    list.activateRow(row);
            });
        } else if (name == showMenuAction()) {
            later(m_list, [rowNow](PickerListView& list) {
                if (const int row = rowNow(list); row >= 0) {
                    list.scrollToEntry(row, QAbstractItemView::EnsureVisible, 0);
                    list.openRowMenu(row);
                }
            });
        } else if (name == toggleAction()) {
            later(m_list, [rowNow](PickerListView& list) {
                const int row = rowNow(list);
                const PickerListEntry* entry = row >= 0 ? list.listModel().entry(row) : nullptr;
                if (const ClipboardItem* item = entry && entry->row ? entry->row->item() : nullptr)
                    list.viewModel().toggleSelection(item->id);
            });
        }
    }

private:
    template <typename Gone>
    void dropControls(Gone gone)
    {
        for (auto it = m_controls.begin(); it != m_controls.end();) {
            if (gone(it.key())) {
                QAccessible::deleteAccessibleInterface(it.value());
                it = m_controls.erase(it);
            } else {
                ++it;
            }
        }
    }

    QPointer<PickerListView> m_list;
    EntryKey m_key;
    QHash<ControlKey, QAccessible::Id> m_controls;
};

QWindow* ControlAccessible::window() const { return m_row.window(); }

bool ControlAccessible::isValid() const { return m_row.isValid(); }

QAccessibleInterface* ControlAccessible::parent() const { return &m_row; }

std::optional<RowControl> ControlAccessible::current() const
{
    for (const RowControl& control : m_row.controls())
        if (m_key == control.key())
            return control;
    return std::nullopt;
}

QRect ControlAccessible::rect() const
{
    const std::optional<RowControl> control = current();
    if (!control || !m_row.list())
        return {};
    return QRect(m_row.list()->viewport()->mapToGlobal(control->rect.topLeft()), control->rect.size());
}

QAccessible::State ControlAccessible::state() const
{
    // Told with every focus event: from what the list knows, without
    // laying the row out.
    QAccessible::State state;
    PickerListView* list = m_row.list();
    const int row = m_row.listRow();
    if (!list || row < 0) {
        state.invisible = true;
        return state;
    }
    // Drawn only on a lit or selected row; pressable all the same.
    state.invisible = !list->isVisible() || !list->showsRowControls(row);
    state.offscreen = !m_row.isShowing();
    // The keyboard reaches it from its row (see PickerListView).
    state.focusable = true;
    state.focused = list->keyboardControlKey() == m_key && row == list->keyboardRow() && list->hasFocus();
    return state;
}

QStringList ControlAccessible::actionNames() const
{
    PickerListView* list = m_row.list();
    return list && !isCovered(list) ? QStringList{pressAction()} : QStringList();
}

void ControlAccessible::doAction(const QString& name)
{
    const PickerListEntry* entry = m_row.entryNow();
    if (name != pressAction() || !entry || !entry->row || isCovered(m_row.list()))
        return;
    const QUuid rowId = entry->row->rowId();
    const ControlKey key = m_key;
    later(m_row.list(), [rowId, key](PickerListView& list) {
        const int row = list.listModel().rowOfId(rowId);
        if (row < 0)
            return;
        for (const RowControl& control : list.rowControls(row))
            if (key == control.key()) {
                list.pressRowControl(row, control);
                return;
            }
    });
}

// The list: its entries, then its own child widgets (the error capsule)
// other than the viewport the entries are drawn on.
class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(PickerListView* list) : QAccessibleWidget(list, QAccessible::List) {}
    ~ListAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(m_rows))
            QAccessible::deleteAccessibleInterface(id);
    }

    PickerListView* list() const { return static_cast<PickerListView*>(widget()); }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.offscreen = state.offscreen || isCovered(list());
        return state;
    }
    int childCount() const override { return int(entryRows().size() + otherWidgets().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<int> rows = entryRows();
        if (index < 0)
            return nullptr;
        if (index < rows.size())
            return rowInterface(*list()->listModel().entry(rows.at(index)));
        const QList<QWidget*> others = otherWidgets();
        index -= int(rows.size());
        return index < others.size() ? QAccessible::queryAccessibleInterface(others.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const QList<int> rows = entryRows();
        for (int i = 0; i < rows.size(); ++i) {
            const auto found = m_rows.constFind(keyOf(*list()->listModel().entry(rows.at(i))));
            if (found != m_rows.constEnd() && QAccessible::accessibleInterface(*found) == child)
                return i;
        }
        const QList<QWidget*> others = otherWidgets();
        const int at = child && child->object() ? int(others.indexOf(child->object())) : -1;
        return at < 0 ? -1 : int(rows.size()) + at;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* each = child(i);
            if (each && !each->state().invisible && !each->state().offscreen && each->rect().contains(x, y))
                return each;
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        if (!list()->hasFocus())
            return nullptr;
        const Place place = placeNow();
        return place.row ? placeInterface(place) : nullptr;
    }

    // The list kept the keyboard but now stands for another tab (Clipboard
    // and Snippets share it): Qt tells nothing, as the keyboard did not
    // move, so the list is told under its new name, then, once the rows
    // are in, the row the keyboard is on, as on coming into a list.
    void announceAnew()
    {
        m_told.reset();
        if (!list()->hasFocus())
            return;
        m_told = Place{};
        QAccessibleEvent event(list(), QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }

    // Tells a screen reader what changed of the keyboard's place since it
    // was last told.
    void announce()
    {
        const Place now = placeNow();
        const std::optional<bool> checked = now.row ? isChosen(*now.row) : std::nullopt;
        if (now.row != m_selected) {
            const std::optional<EntryKey> before = std::exchange(m_selected, now.row);
            if (before)
                sendSelection(*before, QAccessible::SelectionRemove);
            if (now.row)
                sendSelection(*now.row, QAccessible::SelectionAdd);
        } else if (now.row && checked && m_checked && *checked != *m_checked) {
            // The row the keyboard is on was chosen for the selection bar,
            // or no longer is (Ctrl+Space).
            QAccessible::State changed;
            changed.checked = true;
            changed.checkable = true;
            const int row = rowOf(*now.row);
            if (row >= 0) {
                QAccessibleStateChangeEvent event(rowInterface(*list()->listModel().entry(row)), changed);
                QAccessible::updateAccessibility(&event);
            }
        }
        m_checked = checked;
        if (!list()->hasFocus()) {
            // Whatever has the keyboard tells of itself.
            m_told.reset();
            return;
        }
        if (m_told == now)
            return;
        const bool cameIn = !m_told;
        m_told = now;
        // Coming into the list, Qt tells of the list itself.
        if (cameIn && !now.row)
            return;
        QAccessibleInterface* target = now.row ? placeInterface(now) : QAccessible::queryAccessibleInterface(list());
        if (!target)
            return;
        QAccessibleEvent event(target, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }

private:
    // The keyboard's place in the list: the highlighted row, or one of its
    // controls; neither while no row is highlighted.
    struct Place {
        std::optional<EntryKey> row;
        std::optional<ControlKey> control;
        bool operator==(const Place&) const = default;
    };

    Place placeNow() const
    {
        const PickerListView* view = list();
        const int row = view->keyboardRow();
        Place place;
        if (row >= 0) {
            place.row = keyOf(*view->listModel().entry(row));
            if (const std::optional<RowControl> control = view->keyboardControl())
                place.control = control->key();
        }
        return place;
    }

    QAccessibleInterface* placeInterface(const Place& place) const
    {
        const int row = place.row ? rowOf(*place.row) : -1;
        if (row < 0)
            return nullptr;
        QAccessibleInterface* rowIface = rowInterface(*list()->listModel().entry(row));
        if (!place.control)
            return rowIface;
        const QList<RowControl> controls = list()->rowControls(row);
        for (int i = 0; i < controls.size(); ++i)
            if (controls.at(i).key() == *place.control)
                return rowIface->child(i);
        return rowIface;
    }

    // Whether the history item of the row `key` stands for is chosen; none
    // for other rows.
    std::optional<bool> isChosen(const EntryKey& key) const
    {
        const int row = rowOf(key);
        const PickerListEntry* entry = row >= 0 ? list()->listModel().entry(row) : nullptr;
        const ClipboardItem* item = entry && entry->row ? entry->row->item() : nullptr;
        if (!item)
            return std::nullopt;
        return list()->viewModel().selectionOrder(item->id) > 0;
    }

    int rowOf(const EntryKey& key) const
    {
        return key.kind == PickerListEntry::Kind::row ? laidOutRow(list()->listModel(), key) : -1;
    }

    void sendSelection(const EntryKey& key, QAccessible::Event type) const
    {
        const int row = rowOf(key);
        if (row < 0)
            return;
        QAccessibleEvent event(rowInterface(*list()->listModel().entry(row)), type);
        QAccessible::updateAccessibility(&event);
    }

    // The list rows of the exposed entries, in order.
    QList<int> entryRows() const
    {
        QList<int> rows;
        const PickerListModel& model = list()->listModel();
        QSet<EntryKey> present;
        for (int row = 0; row < model.rowCount(); ++row) {
            if (isExposed(*model.entry(row))) {
                rows.append(row);
                present.insert(keyOf(*model.entry(row)));
            }
        }
        // Rows gone from the lists take their interfaces with them.
        auto& cache = const_cast<QHash<EntryKey, QAccessible::Id>&>(m_rows);
        for (auto it = cache.begin(); it != cache.end();) {
            if (!present.contains(it.key())) {
                QAccessible::deleteAccessibleInterface(it.value());
                it = cache.erase(it);
            } else {
                ++it;
            }
        }
        return rows;
    }

    QList<QWidget*> otherWidgets() const
    {
        QList<QWidget*> out;
        for (QObject* each : list()->children()) {
            auto* widget = qobject_cast<QWidget*>(each);
            if (widget && widget != list()->viewport() && !widget->isWindow())
                out.append(widget);
        }
        return out;
    }

    QAccessibleInterface* rowInterface(const PickerListEntry& entry) const
    {
        const EntryKey key = keyOf(entry);
        if (const auto found = m_rows.constFind(key); found != m_rows.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto* made = new RowAccessible(*list(), key);
        const_cast<QHash<EntryKey, QAccessible::Id>&>(m_rows).insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    QHash<EntryKey, QAccessible::Id> m_rows;
    std::optional<EntryKey> m_selected;
    std::optional<bool> m_checked; // of that row's item, when it has one
    std::optional<Place> m_told;
};

QAccessibleInterface* listAccessible(const QString&, QObject* object)
{
    if (auto* list = qobject_cast<PickerListView*>(object))
        return new ListAccessible(list);
    return nullptr;
}

} // namespace

void announcePickerListFocus(PickerListView& list)
{
    if (!QAccessible::isActive())
        return;
    if (auto* accessible = dynamic_cast<ListAccessible*>(QAccessible::queryAccessibleInterface(&list)))
        accessible->announce();
}

void announcePickerListAnew(PickerListView& list)
{
    if (!QAccessible::isActive())
        return;
    if (auto* accessible = dynamic_cast<ListAccessible*>(QAccessible::queryAccessibleInterface(&list)))
        accessible->announceAnew();
}

void installPickerListAccessibility()
{
    installAccessibleFactoryOnce(listAccessible);
}

} // namespace quorvane
