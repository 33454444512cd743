#include "picker/actions/ItemMenuModel.h"

#include "picker/actions/ToolMenuEntries.h"
#include "store/ClipboardItem.h"

namespace quorvane {

namespace {

ItemMenuEntry entry(const QString& title, const QString& symbol, const QString& description, ItemAction action)
{
    ItemMenuEntry e;
    e.title = title;
    e.symbol = symbol;
    e.symbolDescription = description;
    e.action = action;
    return e;
}

ItemMenuEntry shareEntry()
{
    return entry(QStringLiteral("Share\u2026"), QStringLiteral("square.and.arrow.up"), QStringLiteral("Share"),
                 ItemAction::share);
}

} // namespace

QList<ItemMenuEntry> ItemMenuModel::build(const ClipboardItem& item, const ItemMenuContext& context)
{
    QList<ItemMenuEntry> menu;
    addHead(menu, item, context);
    menu.append(ItemMenuEntry::separator());
    // An item marked both as file and as picture is a file.
    if (item.isFile)
        addFileSection(menu, context);
    else if (!item.isImage)
        addTextSection(menu, item);
    else
        addImageSection(menu, item, context);
    if (!context.unavailable.isEmpty())
        menu.removeIf([&](const ItemMenuEntry& e) { return e.action && context.unavailable.contains(*e.action); });
    return menu;
}

void ItemMenuModel::addHead(QList<ItemMenuEntry>& menu, const ClipboardItem& item, const ItemMenuContext& context)
{
    // An empty label still counts as a label.
    const bool labelled = item.customLabel.has_value();
    menu.append(entry(labelled ? QStringLiteral("Edit label\u2026") : QStringLiteral("Add label\u2026"),
                      QStringLiteral("tag"), QStringLiteral("Label"), ItemAction::addOrEditLabel));
    if (labelled)
        menu.append(entry(QStringLiteral("Remove label"), QStringLiteral("tag.slash"), QStringLiteral("Remove label"),
                          ItemAction::removeLabel));
    if (item.isImage || item.isFile)
        return;
    menu.append(entry(QStringLiteral("Save as Snippet\u2026"), QStringLiteral("text.quote"),
                      QStringLiteral("Save as Snippet"), ItemAction::saveAsSnippet));
    if (context.storedItemSuggested)
        menu.append(entry(QStringLiteral("Don't Suggest This"), QStringLiteral("slash.circle"),
                          QStringLiteral("Don't Suggest This"), ItemAction::dontSuggest));
}

void ItemMenuModel::addOpenIn(QList<ItemMenuEntry>& menu, const ItemMenuContext& context)
{
    if (!context.openInFile || context.openInApps.isEmpty())
        return;
    ItemMenuEntry parent;
    parent.kind = ItemMenuEntry::Kind::submenu;
    parent.title = QStringLiteral("Open in");
    parent.symbol = QStringLiteral("arrow.up.forward.app");
    parent.symbolDescription = QStringLiteral("Open in");
    for (const ApplicationChoice& app : context.openInApps.mid(0, maxOpenInApps)) {
        ItemMenuEntry choice;
        choice.title = app.name;
        choice.action = ItemAction::openInApp;
        choice.application = app;
        choice.file = *context.openInFile;
        parent.children.append(choice);
    }
    menu.append(parent);
}

void ItemMenuModel::addFileSection(QList<ItemMenuEntry>& menu, const ItemMenuContext& context)
{
    addOpenIn(menu, context);
    menu.append(shareEntry());
}

void ItemMenuModel::addTextSection(QList<ItemMenuEntry>& menu, const ClipboardItem& item)
{
    menu.append(entry(QStringLiteral("Edit\u2026"), QStringLiteral("pencil"), QStringLiteral("Edit"),
                      ItemAction::editContent));
    menu.append(ItemMenuEntry::separator());
    menu.append(shareEntry());
    if (ToolMenuEntries::isLinkText(item)) {
        menu.append(ItemMenuEntry::separator());
        menu.append(ToolMenuEntries::generateQRCode());
    }
}

void ItemMenuModel::addImageSection(QList<ItemMenuEntry>& menu, const ClipboardItem& item,
                                    const ItemMenuContext& context)
{
    const bool hasImage = !item.image.isNull();
    // A picture is opened and shared as its copy: without one, neither is
    // offered. A picture that is not loaded shares its text.
    if (hasImage) {
        addOpenIn(menu, context);
        if (context.openInFile) {
            ItemMenuEntry share = shareEntry();
            share.file = *context.openInFile;
            menu.append(share);
        }
    } else {
        menu.append(shareEntry());
    }
    menu.append(ItemMenuEntry::separator());
    if (!hasImage)
        return;
    menu.append(ToolMenuEntries::resizeAndDimensions(item));
    menu.append(ToolMenuEntries::removeBackground());
    menu.append(entry(QStringLiteral("Extract Text"), QStringLiteral("document.viewfinder.fill"),
                      QStringLiteral("Extract Text"), ItemAction::extractText));
    menu.append(entry(QStringLiteral("Copy QR Content"), QStringLiteral("qrcode.viewfinder"),
                      QStringLiteral("Copy QR Content"), ItemAction::copyQRContent));
    menu.append(entry(QStringLiteral("Pick Color"), QStringLiteral("eyedropper"), QStringLiteral("Pick Color"),
                      ItemAction::pickColor));
}

} // namespace quorvane
