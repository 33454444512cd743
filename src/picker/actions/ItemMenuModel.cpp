#include "picker/actions/ItemMenuModel.h"

#include "ai/LanguageNames.h"
#include "ai/TextTransformer.h"
#include "picker/actions/LinkTools.h"
#include "picker/actions/TextTools.h"
#include "store/ClipboardItem.h"
#include "store/TextMemo.h"

#include <QUrl>

#include <algorithm>

namespace quorvane {

namespace {

// Short names for the many entries built below.
constexpr auto entry = &ItemMenuEntry::command;
constexpr auto submenu = &ItemMenuEntry::submenu;

ItemMenuEntry openUrlEntry(const QUrl& url)
{
    ItemMenuEntry e = entry(QStringLiteral("Open URL"), QStringLiteral("safari"), QStringLiteral("Open URL"),
                            ItemAction::openURL);
    e.url = url;
    return e;
}

// Leaves out the entries whose tool this system lacks, in submenus too; a
// submenu left empty goes as well.
void removeUnavailable(QList<ItemMenuEntry>& entries, const QList<ItemAction>& unavailable)
{
    entries.removeIf([&](const ItemMenuEntry& e) { return e.action && unavailable.contains(*e.action); });
    for (ItemMenuEntry& e : entries)
        removeUnavailable(e.children, unavailable);
    entries.removeIf([](const ItemMenuEntry& e) {
        return e.kind == ItemMenuEntry::Kind::submenu && e.children.isEmpty();
    });
}

// What the menu reads in a text, up to scanLimit: how many of each kind
// of extract it holds, its word and character count, and its first links.
// A menu opened again on the same text reads none of it again, which for
// a text of megabytes is most of what opening its menu costs.
struct TextFindings {
    QList<qsizetype> extracts; // in the order of TextTools::extractKinds()
    QString count;
    QList<QUrl> links; // one more than a menu lists, when there are more
};

TextFindings findingsOf(const ItemText& text)
{
    // Menus are built on the thread that shows them; each keeps its own.
    thread_local TextMemo<TextFindings> memo(8);
    return memo.of(text, [](const QString& whole) {
        const QString scanned = ItemMenuModel::scannedPart(whole);
        TextFindings findings;
        for (const ExtractKind kind : TextTools::extractKinds())
            findings.extracts.append(TextTools::extractedMatches(kind, scanned).size());
        findings.count = TextTools::countTitle(whole, scanned.size());
        findings.links = LinkTools::detectedLinks(scanned, ItemMenuModel::maxListedLinks + 1);
        return findings;
    });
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
        addTextSection(menu, item, context);
    else
        addImageSection(menu, item, context);
    if (!context.unavailable.isEmpty())
        removeUnavailable(menu, context.unavailable);
    return menu;
}

void ItemMenuModel::addHead(QList<ItemMenuEntry>& menu, const ClipboardItem& item, const ItemMenuContext& context)
{
    // An empty label still counts as a label.
    const bool labelled = item.customLabel().has_value();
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
    ItemMenuEntry parent = submenu(QStringLiteral("Open in"), QStringLiteral("arrow.up.forward.app"),
                                   QStringLiteral("Open in"), {});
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
    menu.append(ItemMenuEntry::separator());
    menu.append(entry(QStringLiteral("Show in File Manager"), QStringLiteral("folder"),
                      QStringLiteral("Show in File Manager"), ItemAction::revealInFinder));
    menu.append(entry(QStringLiteral("Copy File Path"), QStringLiteral("doc.text"), QStringLiteral("Copy File Path"),
                      ItemAction::copyFilePath));
    menu.append(entry(QStringLiteral("Copy Filename"), QStringLiteral("doc"), QStringLiteral("Copy Filename"),
                      ItemAction::copyFilename));
}

void ItemMenuModel::addTextSection(QList<ItemMenuEntry>& menu, const ClipboardItem& item,
                                   const ItemMenuContext& context)
{
    menu.append(entry(QStringLiteral("Edit\u2026"), QStringLiteral("pencil"), QStringLiteral("Edit"),
                      ItemAction::editContent));
    menu.append(ItemMenuEntry::separator());
    menu.append(shareEntry());
    menu.append(entry(QStringLiteral("Add to Reminders"), QStringLiteral("checklist"),
                      QStringLiteral("Add to Reminders"), ItemAction::addToReminders));
    menu.append(entry(QStringLiteral("Add to Notes"), QStringLiteral("note.text"), QStringLiteral("Add to Notes"),
                      ItemAction::addToNotes));
    menu.append(ItemMenuEntry::separator());
    // A text longer than the menu reads is never parsed whole as one link.
    const std::optional<QUrl> link =
        item.content.size() <= scanLimit ? LinkTools::linkText(item.content.toString()) : std::nullopt;
    if (link)
        addLinkEntries(menu, item, *link, context);
    else
        addPlainTextEntries(menu, item, context);
}

// A text that is one link: what is done with a link, and nothing else.
void ItemMenuModel::addLinkEntries(QList<ItemMenuEntry>& menu, const ClipboardItem& item, const QUrl& link,
                                   const ItemMenuContext& context)
{
    menu.append(openUrlEntry(link));
    menu.append(entry(QStringLiteral("Copy as Markdown Link"), QStringLiteral("text.badge.checkmark"),
                      QStringLiteral("Markdown Link"), ItemAction::copyAsMarkdownLink));
    menu.append(linkToolEntries(item, context));
}

void ItemMenuModel::addPlainTextEntries(QList<ItemMenuEntry>& menu, const ClipboardItem& item,
                                        const ItemMenuContext& context)
{
    menu.append(entry(QStringLiteral("Search the Web"), QStringLiteral("magnifyingglass"),
                      QStringLiteral("Search the Web"), ItemAction::searchGoogle));
    if (const std::optional<ItemMenuEntry> translate = translateMenu(context))
        menu.append(*translate);
    ItemMenuEntry transform = transformMenu(item);
    transform.children.append(modelTransformEntries(context));
    menu.append(transform);
    menu.append(ItemMenuEntry::separator());
    const TextFindings findings = findingsOf(item.content);
    ItemMenuEntry count;
    count.title = findings.count;
    count.symbol = QStringLiteral("number");
    count.symbolDescription = QStringLiteral("Count");
    count.enabled = false;
    menu.append(count);
    addDetectedLinks(menu, findings.links);
}

QString ItemMenuModel::startOf(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    for (qsizetype end = limit; end > 0; --end)
        if (text[end - 1].isSpace())
            return text.first(end);
    // One word longer than the limit: cut where the limit falls, between
    // whole characters.
    return text.first(text[limit - 1].isHighSurrogate() ? limit - 1 : limit);
}

bool ItemMenuModel::hasLineBreak(const ItemText& text)
{
    const bool inStart = text.visit([](auto whole) {
        return whole.first(std::min(whole.size(), scanLimit)).contains(QLatin1Char('\n'));
    });
    if (inStart)
        return true;
    if (text.size() <= scanLimit)
        return false;
    // Menus are built on the thread that shows them; each keeps its own.
    // Few texts get here, and a deleted one is let go at the next menu.
    thread_local TextMemo<bool> rest(1);
    return rest.of(text, [](const QString& whole) { return QStringView(whole).sliced(scanLimit).contains(u'\n'); });
}

ItemMenuEntry ItemMenuModel::transformMenu(const ClipboardItem& item)
{
    QList<ItemMenuEntry> children;
    children.append(entry(QStringLiteral("Clean Up Formatting"), QStringLiteral("wand.and.sparkles"),
                          QStringLiteral("Clean Up Formatting"), ItemAction::cleanUpFormatting));
    if (hasLineBreak(item.content))
        children.append(entry(QStringLiteral("Remove Line Breaks"), QStringLiteral("text.alignleft"),
                              QStringLiteral("Remove Line Breaks"), ItemAction::removeLineBreaks));
    children.append(submenu(QStringLiteral("Change Case"), QStringLiteral("textformat.size"),
                            QStringLiteral("Change Case"),
                            {entry(QStringLiteral("UPPERCASE"), {}, {}, ItemAction::toUppercase),
                             entry(QStringLiteral("lowercase"), {}, {}, ItemAction::toLowercase),
                             entry(QStringLiteral("Title Case"), {}, {}, ItemAction::toTitleCase)}));

    // The counts are those of what the extraction would deliver; of a huge
    // text, those of the part read, which it delivers at least.
    const QString more = item.content.size() > scanLimit ? QStringLiteral("+") : QString();
    const TextFindings findings = findingsOf(item.content);
    QList<ItemMenuEntry> extracts;
    for (qsizetype k = 0; k < findings.extracts.size(); ++k) {
        const ExtractKind kind = TextTools::extractKinds().at(k);
        const qsizetype found = findings.extracts.at(k);
        if (found == 0)
            continue;
        ItemMenuEntry e = entry(QStringLiteral("%1 (%2%3)").arg(TextTools::title(kind)).arg(found).arg(more),
                                TextTools::symbol(kind), TextTools::title(kind), ItemAction::extract);
        e.value = TextTools::rawValue(kind);
        extracts.append(e);
    }
    if (!extracts.isEmpty()) {
        children.append(ItemMenuEntry::separator());
        children.append(submenu(QStringLiteral("Extract"), QStringLiteral("doc.text.magnifyingglass"),
                                QStringLiteral("Extract"), extracts));
    }
    return submenu(QStringLiteral("Transform"), QStringLiteral("wand.and.stars"), QStringLiteral("Transform"),
                   children);
}

// The links a plain text holds: one opens directly, several from a list
// that fits on the screen.
void ItemMenuModel::addDetectedLinks(QList<ItemMenuEntry>& menu, QList<QUrl> links)
{
    // One more than are listed tells whether there are others.
    if (links.isEmpty())
        return;
    menu.append(ItemMenuEntry::separator());
    if (links.size() == 1) {
        menu.append(openUrlEntry(links.first()));
        return;
    }
    const bool more = links.size() > maxListedLinks;
    if (more)
        links.removeLast();
    QList<ItemMenuEntry> choices;
    for (const QUrl& link : links) {
        ItemMenuEntry e = openUrlEntry(link);
        e.title = LinkTools::linkEntryTitle(link);
        choices.append(e);
    }
    if (more) {
        ItemMenuEntry others;
        others.title = moreLinksTitle();
        others.enabled = false;
        choices.append(others);
    }
    menu.append(submenu(QStringLiteral("Open URL"), QStringLiteral("safari"), QStringLiteral("Open URL"), choices));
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
    menu.append(submenu(
        QStringLiteral("Save to"), QStringLiteral("square.and.arrow.down"), QStringLiteral("Save to"),
        {entry(QStringLiteral("Desktop"), QStringLiteral("desktopcomputer"), QStringLiteral("Desktop"),
               ItemAction::saveToDesktop),
         entry(QStringLiteral("Downloads"), QStringLiteral("arrow.down.circle"), QStringLiteral("Downloads"),
               ItemAction::saveToDownloads),
         entry(QStringLiteral("Pictures"), QStringLiteral("photo.on.rectangle"), QStringLiteral("Pictures"),
               ItemAction::saveToPictures)}));
    menu.append(imageEditingEntries(item, context));
    menu.append(entry(QStringLiteral("Extract Text"), QStringLiteral("document.viewfinder.fill"),
                      QStringLiteral("Extract Text"), ItemAction::extractText));
    menu.append(entry(QStringLiteral("Copy QR Content"), QStringLiteral("qrcode.viewfinder"),
                      QStringLiteral("Copy QR Content"), ItemAction::copyQRContent));
    menu.append(entry(QStringLiteral("Pick Color"), QStringLiteral("eyedropper"), QStringLiteral("Pick Color"),
                      ItemAction::pickColor));
}

// "Translate to…" with the favourite languages the text is not already in.
std::optional<ItemMenuEntry> ItemMenuModel::translateMenu(const ItemMenuContext& context)
{
    if (!context.translation)
        return std::nullopt;
    ItemMenuEntry parent = submenu(QStringLiteral("Translate to\u2026"), QStringLiteral("globe"),
                                   QStringLiteral("Translate"), {});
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
    return parent;
}

// The local model's transforms, which end the "Transform" submenu.
QList<ItemMenuEntry> ItemMenuModel::modelTransformEntries(const ItemMenuContext& context)
{
    if (!context.modelTransforms)
        return {};
    QList<ItemMenuEntry> entries{ItemMenuEntry::separator()};
    using TextTransformer::Action;
    for (Action a : {Action::summarize, Action::makeList, Action::explain, Action::actionItems}) {
        ItemMenuEntry e = entry(TextTransformer::menuTitle(a), TextTransformer::menuSymbol(a),
                                TextTransformer::menuTitle(a), ItemAction::transformAI);
        e.value = TextTransformer::rawValue(a);
        entries.append(e);
    }
    return entries;
}

} // namespace quorvane
