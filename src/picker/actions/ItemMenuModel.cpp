#include "picker/actions/ItemMenuModel.h"

#include "ai/LanguageNames.h"
#include "ai/TextTransformer.h"
#include "store/ClipboardItem.h"

#include <QUrl>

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
    else if (!item.isImage) {
        addTextSection(menu);
        addAiSection(menu, item, context);
    }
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

void ItemMenuModel::addTextSection(QList<ItemMenuEntry>& menu)
{
    menu.append(entry(QStringLiteral("Edit\u2026"), QStringLiteral("pencil"), QStringLiteral("Edit"),
                      ItemAction::editContent));
    menu.append(ItemMenuEntry::separator());
    menu.append(shareEntry());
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
    menu.append(entry(QStringLiteral("Extract Text"), QStringLiteral("document.viewfinder.fill"),
                      QStringLiteral("Extract Text"), ItemAction::extractText));
    menu.append(entry(QStringLiteral("Copy QR Content"), QStringLiteral("qrcode.viewfinder"),
                      QStringLiteral("Copy QR Content"), ItemAction::copyQRContent));
    menu.append(entry(QStringLiteral("Pick Color"), QStringLiteral("eyedropper"), QStringLiteral("Pick Color"),
                      ItemAction::pickColor));
}

namespace {

bool isLinkText(const QString& content)
{
    const QString trimmed = content.trimmed();
    if (!trimmed.startsWith(QStringLiteral("http://")) && !trimmed.startsWith(QStringLiteral("https://")))
        return false;
    return QUrl(trimmed, QUrl::StrictMode).isValid();
}

} // namespace

void ItemMenuModel::addAiSection(QList<ItemMenuEntry>& menu, const ClipboardItem& item, const ItemMenuContext& context)
{
    // A text that is one link gets the link tools, not the text ones.
    if (isLinkText(item.content) || (!context.translation && !context.modelTransforms))
        return;
    menu.append(ItemMenuEntry::separator());
    if (context.translation) {
        ItemMenuEntry parent;
        parent.kind = ItemMenuEntry::Kind::submenu;
        parent.title = QStringLiteral("Translate to\u2026");
        parent.symbol = QStringLiteral("globe");
        parent.symbolDescription = QStringLiteral("Translate");
        const std::optional<QString> detected = context.translation->detectedLanguage;
        for (const QString& code : context.translation->favorites) {
            if (detected && languageBaseCode(code) == languageBaseCode(*detected))
                continue;
            ItemMenuEntry choice;
            choice.title = catalogLabel(code);
            choice.symbol = QStringLiteral("globe");
            choice.action = ItemAction::translateToLanguage;
            choice.value = code;
            parent.children.append(choice);
        }
        if (parent.children.isEmpty()) {
            ItemMenuEntry none;
            none.title = context.translation->favorites.isEmpty() ? QStringLiteral("No languages added yet")
                                                                  : QStringLiteral("Already in your language");
            none.enabled = false;
            parent.children.append(none);
        }
        parent.children.append(ItemMenuEntry::separator());
        ItemMenuEntry manage;
        manage.title = QStringLiteral("Manage Languages\u2026");
        manage.action = ItemAction::openTranslationSettings;
        parent.children.append(manage);
        menu.append(parent);
    }
    if (context.modelTransforms) {
        ItemMenuEntry parent;
        parent.kind = ItemMenuEntry::Kind::submenu;
        parent.title = QStringLiteral("Transform");
        parent.symbol = QStringLiteral("wand.and.stars");
        parent.symbolDescription = QStringLiteral("Transform");
        using TextTransformer::Action;
        for (Action a : {Action::summarize, Action::makeList, Action::explain, Action::actionItems}) {
            ItemMenuEntry e = entry(TextTransformer::menuTitle(a), TextTransformer::menuSymbol(a),
                                    TextTransformer::menuTitle(a), ItemAction::transformAI);
            e.value = TextTransformer::rawValue(a);
            parent.children.append(e);
        }
        menu.append(parent);
    }
}

} // namespace quorvane
