#pragma once

#include "platform/ApplicationOpener.h"
#include "store/ItemText.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QStringList>
#include <optional>

namespace quorvane {

struct ClipboardItem;

// What an entry of the item menu does.
enum class ItemAction {
    addOrEditLabel,
    removeLabel,
    saveAsSnippet,
    dontSuggest,
    editContent,
    share,
    openInApp,
    extractText,
    copyQRContent,
    pickColor,
    // Text tools
    toUppercase,
    toLowercase,
    toTitleCase,
    removeLineBreaks,
    cleanUpFormatting,
    extract,
    // Links and search
    openURL,
    searchGoogle,
    copyAsMarkdownLink,
    // Files and saved pictures
    revealInFinder,
    copyFilePath,
    copyFilename,
    saveToDesktop,
    saveToDownloads,
    saveToPictures,
    // Notes and reminders
    addToReminders,
    addToNotes,
    // Picture and QR tools
    resizeHalf,
    resizeQuarter,
    copyDimensions,
    removeBackground,
    generateQRCode,
    // Local model
    translateToLanguage, // the entry's value is the language code
    openTranslationSettings,
    transformAI,         // the entry's value is the transform's raw value
};

// One entry of the item menu: an action, a separator, or a submenu parent.
struct ItemMenuEntry {
    enum class Kind { action, separator, submenu };
    Kind kind = Kind::action;
    QString title;
    QString symbol;            // a symbol's name; empty: no symbol
    QString symbolDescription; // what the symbol says, for screen readers
    std::optional<ItemAction> action;
    // An "Open in" application: which one.
    std::optional<ApplicationChoice> application;
    // The file an "Open in" application opens, or the picture's copy that
    // "Share…" hands on.
    QString file;
    bool enabled = true;
    QList<ItemMenuEntry> children;
    // What the action works with: an extract kind's raw value, a language
    // code, a transform's name.
    QString value;
    // The link an "Open URL" entry opens.
    QUrl url;

    static ItemMenuEntry separator()
    {
        ItemMenuEntry e;
        e.kind = Kind::separator;
        return e;
    }
    static ItemMenuEntry command(const QString& title, const QString& symbol, const QString& description,
                                ItemAction action)
    {
        ItemMenuEntry e;
        e.title = title;
        e.symbol = symbol;
        e.symbolDescription = description;
        e.action = action;
        return e;
    }
    static ItemMenuEntry submenu(const QString& title, const QString& symbol, const QString& description,
                                 QList<ItemMenuEntry> children)
    {
        ItemMenuEntry e;
        e.kind = Kind::submenu;
        e.title = title;
        e.symbol = symbol;
        e.symbolDescription = description;
        e.children = std::move(children);
        return e;
    }
};

// What one build of the menu knows besides the item: the store's view of
// it, and the files and applications the system offers.
struct ItemMenuContext {
    // The history's own copy of the item is suggested as a snippet (false
    // when the history has no such item, as for a quick pin's text).
    bool storedItemSuggested = false;
    // The file "Open in" opens: a file item's file, or the copy written of
    // a picture; none when there is none (or it could not be written).
    std::optional<QString> openInFile;
    QList<ApplicationChoice> openInApps;
    // Tools this system lacks; their entries are left out.
    QList<ItemAction> unavailable;
    // Translation is on and can run: the user's languages, in their order,
    // and the text's language when it could be told.
    struct Translation {
        QStringList favorites;
        std::optional<QString> detectedLanguage;
    };
    std::optional<Translation> translation;
    // The local model's transforms are on and the model can run.
    bool modelTransforms = false;
};

// The item menu as data: the entries, their order, titles, symbols,
// submenus and enabled state, chosen by the item's kind (file, text,
// picture) and the context. A view turns it into a menu; tests read it
// without one.
class ItemMenuModel {
public:
    // "Open in" lists at most this many applications, in the system's order.
    static constexpr int maxOpenInApps = 10;

    // The menu opens at once on any text: a huge one is read only this far
    // (in code units) for what the menu finds in it. Its extract counts and
    // its words and characters are then those of its start, shown as at
    // least that many ("Links (120+)", "N+ words" where more words follow),
    // its language is told by its start, and it is never taken for one link.
    static constexpr qsizetype scanLimit = 100000;
    // "Open URL" lists at most this many links; a disabled entry tells of
    // the others.
    static constexpr int maxListedLinks = 30;
    // The part of a text the menu reads: the whole text up to scanLimit,
    // else its start cut after the last blank before the limit, so that no
    // word is read half.
    static QString scannedPart(const QString& text) { return startOf(text, scanLimit); }
    static QString scannedPart(const ItemText& text) { return scannedPart(text.left(scanLimit + 1).toString()); }
    // Whether `text` holds a line feed. The first scanLimit characters are
    // looked through each time; a longer text without one there is read in
    // full once, and the answer kept for as long as the text lives.
    static bool hasLineBreak(const ItemText& text);
    // The same for any limit.
    static QString startOf(const QString& text, qsizetype limit);
    static QString moreLinksTitle() { return QStringLiteral("More links not listed"); }

    static QList<ItemMenuEntry> build(const ClipboardItem& item, const ItemMenuContext& context);

    // The "Transform" submenu of a plain text.
    static ItemMenuEntry transformMenu(const ClipboardItem& item);

    // Where the picture tools that make new pictures or measure them plug
    // in: after "Save to", before "Extract Text" (resize, dimensions,
    // background removal). Defined in ItemMenuImageTools.cpp.
    static QList<ItemMenuEntry> imageEditingEntries(const ClipboardItem& item, const ItemMenuContext& context);
    // The last entries of a link's section (a QR code of the link).
    // Defined in ItemMenuImageTools.cpp.
    static QList<ItemMenuEntry> linkToolEntries(const ClipboardItem& item, const ItemMenuContext& context);

private:
    static void addHead(QList<ItemMenuEntry>& menu, const ClipboardItem& item, const ItemMenuContext& context);
    static void addFileSection(QList<ItemMenuEntry>& menu, const ItemMenuContext& context);
    static void addTextSection(QList<ItemMenuEntry>& menu, const ClipboardItem& item, const ItemMenuContext& context);
    static void addLinkEntries(QList<ItemMenuEntry>& menu, const ClipboardItem& item, const QUrl& link,
                               const ItemMenuContext& context);
    static void addPlainTextEntries(QList<ItemMenuEntry>& menu, const ClipboardItem& item,
                                    const ItemMenuContext& context);
    static void addDetectedLinks(QList<ItemMenuEntry>& menu, QList<QUrl> links);
    static void addImageSection(QList<ItemMenuEntry>& menu, const ClipboardItem& item, const ItemMenuContext& context);
    static void addOpenIn(QList<ItemMenuEntry>& menu, const ItemMenuContext& context);
    static std::optional<ItemMenuEntry> translateMenu(const ItemMenuContext& context);
    static QList<ItemMenuEntry> modelTransformEntries(const ItemMenuContext& context);
};

} // namespace quorvane
