#include "picker/actions/ItemContextMenu.h"

#include "ui/MenuFocus.h"
#include "ai/ItemAiRequests.h"
#include "ai/Translator.h"

#include "picker/actions/ItemActions.h"
#include "platform/ApplicationOpener.h"
#include "store/ClipboardManager.h"
#include "ui/SymbolIcons.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>

namespace quorvane {

namespace {

constexpr int kIconSide = 16;

QIcon symbolIcon(const QString& name, const QPalette& palette)
{
    if (name.isEmpty())
        return {};
    QIcon icon;
    // Drawn in the menu's text colour, so that it shows on dark menus too.
    for (const qreal ratio : {1.0, 2.0})
        icon.addPixmap(SymbolIcons::pixmap(name, QSize(kIconSide, kIconSide), palette.color(QPalette::Text), ratio));
    icon.addPixmap(SymbolIcons::pixmap(name, QSize(kIconSide, kIconSide),
                                       palette.color(QPalette::Disabled, QPalette::Text)),
                   QIcon::Disabled);
    return icon;
}

QIcon applicationIcon(const ApplicationChoice& app)
{
    if (!app.iconFile.isEmpty())
        return QIcon(app.iconFile);
    for (const QString& name : app.iconNames)
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    return QIcon::fromTheme(QStringLiteral("application-x-executable"));
}

// A menu reads "&" as the mark of a shortcut letter; titles mean it as
// itself ("Resize & Copy", a link with a query).
QString menuText(const QString& title)
{
    return QString(title).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

const char* const kIconKey = "quorvaneIconKey";

// What an entry's icon is drawn from, so that an icon is made again only
// when it changes.
QString iconKey(const ItemMenuEntry& entry, const QPalette& palette)
{
    if (entry.application)
        return QStringLiteral("app:") + entry.application->iconFile + QLatin1Char(':')
               + entry.application->iconNames.join(QLatin1Char(','));
    if (entry.symbol.isEmpty())
        return {};
    return QStringLiteral("symbol:%1:%2:%3")
        .arg(entry.symbol, palette.color(QPalette::Text).name(QColor::HexArgb),
             palette.color(QPalette::Disabled, QPalette::Text).name(QColor::HexArgb));
}

bool fits(const QAction* action, const ItemMenuEntry& entry)
{
    switch (entry.kind) {
    case ItemMenuEntry::Kind::separator:
        return action->isSeparator();
    case ItemMenuEntry::Kind::submenu:
        return action->menu() != nullptr;
    case ItemMenuEntry::Kind::action:
        return !action->isSeparator() && !action->menu();
    }
    return false;
}

void removeFrom(QMenu* menu, qsizetype first, ItemContextMenu::Entries& state);

// A window closed lets its native window go, and the next popup makes a
// new one, which is most of what opening a menu costs: the menu that
// serves every click, and each of its submenus, are hidden instead, their
// native windows kept.
class HideInsteadOfClose : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        event->ignore();
        static_cast<QWidget*>(watched)->hide();
        return true;
    }
};

void keepNativeWindow(QMenu* menu)
{
    menu->installEventFilter(new HideInsteadOfClose(menu));
}

} // namespace

struct ItemContextMenu::Entries {
    std::function<void(const ItemMenuEntry&)> chosen;
    QHash<const QAction*, ItemMenuEntry> byAction;
    // Raised at each fill, so that a clean-up queued after the menu
    // closed never clears what the next opening set.
    quint64 generation = 0;
};

namespace {

void removeFrom(QMenu* menu, qsizetype first, ItemContextMenu::Entries& state)
{
    const QList<QAction*> actions = menu->actions();
    for (qsizetype i = first; i < actions.size(); ++i) {
        QAction* action = actions[i];
        menu->removeAction(action);
        if (QMenu* sub = action->menu()) {
            removeFrom(sub, 0, state);
            // The submenu owns its action.
            delete sub;
        } else {
            state.byAction.remove(action);
            delete action;
        }
    }
}

QAction* addFor(QMenu* menu, const ItemMenuEntry& entry, const std::shared_ptr<ItemContextMenu::Entries>& state)
{
    switch (entry.kind) {
    case ItemMenuEntry::Kind::separator:
        return menu->addSeparator();
    case ItemMenuEntry::Kind::submenu: {
        QMenu* sub = menu->addMenu(entry.title);
        keepNativeWindow(sub);
        return sub->menuAction();
    }
    case ItemMenuEntry::Kind::action:
        break;
    }
    QAction* action = menu->addAction(QString());
    // Connected once: the entry the action stands for is looked up when
    // it is chosen, as it changes from one item to the next.
    QObject::connect(action, &QAction::triggered, menu, [entries = state, action] {
        if (!entries->chosen)
            return;
        const auto found = entries->byAction.constFind(action);
        if (found != entries->byAction.constEnd())
            entries->chosen(*found);
    });
    return action;
}

// Makes the actions of `menu` those of `entries`: an action whose kind
// still fits its place is kept and only its text, icon and state change;
// from the first that does not fit, the rest are made again.
void fill(QMenu* menu, const QList<ItemMenuEntry>& entries, const std::shared_ptr<ItemContextMenu::Entries>& state)
{
    QList<QAction*> actions = menu->actions();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const ItemMenuEntry& entry = entries[i];
        if (i < actions.size() && !fits(actions[i], entry)) {
            removeFrom(menu, i, *state);
            actions.resize(i);
        }
        QAction* action = i < actions.size() ? actions[i] : addFor(menu, entry, state);
        if (entry.kind == ItemMenuEntry::Kind::separator)
            continue;
        // QAction ignores a text, state or tip that does not change.
        action->setText(menuText(entry.title));
        const QString key = iconKey(entry, menu->palette());
        if (action->property(kIconKey).toString() != key || (key.isEmpty() && !action->icon().isNull())) {
            action->setIcon(entry.application ? applicationIcon(*entry.application)
                                              : symbolIcon(entry.symbol, menu->palette()));
            action->setProperty(kIconKey, key);
        }
        if (QMenu* sub = action->menu()) {
            action->setToolTip(entry.symbolDescription);
            sub->setTitle(menuText(entry.title));
            sub->setAccessibleName(entry.title);
            fill(sub, entry.children, state);
        } else {
            action->setEnabled(entry.enabled);
            action->setToolTip(entry.symbolDescription.isEmpty() ? entry.title : entry.symbolDescription);
            state->byAction.insert(action, entry);
        }
    }
    if (actions.size() > entries.size())
        removeFrom(menu, entries.size(), *state);
}

QMenu* newMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setAccessibleName(QStringLiteral("Item actions"));
    menu->setToolTipsVisible(false);
    return menu;
}

} // namespace

ItemContextMenu::ItemContextMenu(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_entries(std::make_shared<Entries>())
{
}

ItemContextMenu::~ItemContextMenu() = default;

ItemMenuContext ItemContextMenu::prepare(const ClipboardItem& item, Subject subject) const
{
    ItemMenuContext context;
    if (m_services.store)
        if (const std::optional<ClipboardItem> stored = m_services.store->item(item.id))
            context.storedItemSuggested = m_services.store->isSuggestedSnippet(*stored);

    if (item.isFile) {
        if (item.fileURL())
            context.openInFile = item.fileURL()->toLocalFile();
    } else if (item.isImage && !item.image.isNull()) {
        context.openInFile = m_services.temp.writeImageCopy(item);
    }
    if (context.openInFile && m_services.opener)
        context.openInApps = m_services.opener->applicationsFor(*context.openInFile);
    if (m_services.actions)
        context.unavailable = m_services.actions->unavailableActions();
    if (subject == Subject::quickPin)
        context.unavailable << ItemAction::addOrEditLabel << ItemAction::removeLabel << ItemAction::editContent;
    // The AI entries work on history items; a quick pin's text is none.
    if (ItemAiRequests* ai = ItemAiRequests::shared(); ai && subject == Subject::historyItem && item.isText()) {
        if (ai->translationAvailable()) {
            ItemMenuContext::Translation translation;
            translation.favorites = m_services.store ? m_services.store->settings().translateFavoriteLanguages : QStringList();
            // Told by the start of a huge text, as the menu's other findings.
            if (Translator* translator = Translator::shared())
                translation.detectedLanguage = translator->detectLanguage(ItemMenuModel::scannedPart(item.content));
            context.translation = translation;
        }
        context.modelTransforms = ai->transformsAvailable();
    }
    return context;
}

QMenu* ItemContextMenu::makeMenu(const QList<ItemMenuEntry>& entries, std::function<void(const ItemMenuEntry&)> chosen,
                                 QWidget* parent)
{
    QMenu* menu = newMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto state = std::make_shared<Entries>();
    state->chosen = std::move(chosen);
    fill(menu, entries, state);
    return menu;
}

QMenu* ItemContextMenu::popup(const ClipboardItem& item, const QPoint& globalPos, Subject subject)
{
    const QList<ItemMenuEntry> entries = ItemMenuModel::build(item, prepare(item, subject));
    if (!m_menu) {
        m_menu.reset(newMenu(nullptr));
        keepNativeWindow(m_menu.get());
        // The item chosen for is let go once the menu has closed and its
        // entry (if any) has run, unless the menu opened again meanwhile.
        connect(m_menu.get(), &QMenu::aboutToHide, this, [this] {
            const quint64 generation = m_entries->generation;
            QMetaObject::invokeMethod(
                this,
                [this, generation] {
                    if (m_entries->generation == generation && !m_menu->isVisible())
                        m_entries->chosen = {};
                },
                Qt::QueuedConnection);
        });
    }
    if (m_menu->isVisible())
        m_menu->hide();
    ++m_entries->generation;
    QPointer<ItemActions> actions(m_services.actions);
    m_entries->chosen = [actions, item, globalPos](const ItemMenuEntry& entry) {
        if (!actions)
            return;
        // After the menu has closed, as a chosen entry runs.
        QMetaObject::invokeMethod(
            actions.data(),
            [actions, item, entry, globalPos] {
                if (actions)
                    actions->perform(item, entry, globalPos);
            },
            Qt::QueuedConnection);
    };
    fill(m_menu.get(), entries, m_entries);
    m_menu->popup(globalPos);
    MenuFocus::activateFirstEntryUnlessPointer(*m_menu);
    return m_menu.get();
}

} // namespace quorvane
