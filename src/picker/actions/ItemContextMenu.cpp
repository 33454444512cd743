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

void fill(QMenu* menu, const QList<ItemMenuEntry>& entries,
          const std::shared_ptr<std::function<void(const ItemMenuEntry&)>>& chosen)
{
    for (const ItemMenuEntry& entry : entries) {
        switch (entry.kind) {
        case ItemMenuEntry::Kind::separator:
            menu->addSeparator();
            break;
        case ItemMenuEntry::Kind::submenu: {
            QMenu* sub = menu->addMenu(symbolIcon(entry.symbol, menu->palette()), menuText(entry.title));
            sub->menuAction()->setToolTip(entry.symbolDescription);
            sub->setAccessibleName(entry.title);
            fill(sub, entry.children, chosen);
            break;
        }
        case ItemMenuEntry::Kind::action: {
            const QIcon icon = entry.application ? applicationIcon(*entry.application)
                                                 : symbolIcon(entry.symbol, menu->palette());
            QAction* action = menu->addAction(icon, menuText(entry.title));
            action->setEnabled(entry.enabled);
            action->setToolTip(entry.symbolDescription.isEmpty() ? entry.title : entry.symbolDescription);
            QObject::connect(action, &QAction::triggered, menu, [chosen, entry] { (*chosen)(entry); });
            break;
        }
        }
    }
}

} // namespace

ItemContextMenu::ItemContextMenu(Services services, QObject* parent) : QObject(parent), m_services(std::move(services))
{
}

ItemMenuContext ItemContextMenu::prepare(const ClipboardItem& item, Subject subject) const
{
    ItemMenuContext context;
    if (m_services.store)
        if (const std::optional<ClipboardItem> stored = m_services.store->item(item.id))
            context.storedItemSuggested = m_services.store->isSuggestedSnippet(*stored);

    if (item.isFile) {
        if (item.fileURL)
            context.openInFile = item.fileURL->toLocalFile();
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
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(QStringLiteral("Item actions"));
    menu->setToolTipsVisible(false);
    fill(menu, entries, std::make_shared<std::function<void(const ItemMenuEntry&)>>(std::move(chosen)));
    return menu;
}

QMenu* ItemContextMenu::popup(const ClipboardItem& item, const QPoint& globalPos, Subject subject)
{
    const QList<ItemMenuEntry> entries = ItemMenuModel::build(item, prepare(item, subject));
    QPointer<ItemActions> actions(m_services.actions);
    QMenu* menu = makeMenu(entries, [actions, item, globalPos](const ItemMenuEntry& entry) {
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
    });
    menu->popup(globalPos);
    MenuFocus::activateFirstEntryUnlessPointer(*menu);
    return menu;
}

} // namespace quorvane
