#pragma once

#include "ui/StyledText.h"
#include "store/ClipboardItem.h"

#include <QString>

#include <optional>

namespace quorvane {

class Clock;

// What the first line of a history row says about an item: a merge badge
// for merged items, an optional fact from the content kind (a file's size),
// the source application with the title of its window, and the item's age.
// A merged item names no source: it came from several.
struct MetadataLine {
    std::optional<int> mergedCount;        // the badge "Merged N"
    std::optional<QString> extra;
    std::optional<QString> sourceApp;
    std::optional<QString> windowTitle;    // never empty
    QString age;

    static MetadataLine forItem(const ClipboardItem& item, const std::optional<QString>& extra, const Clock& clock);

    // "Merged 3", present only for merged items.
    std::optional<QString> badgeText() const;
    // "— " and the title.
    std::optional<QString> windowTitleText() const;
    // The whole line as plain text, parts joined by " · ", for tests and
    // accessibility.
    QString text() const;

    static QString separator() { return QStringLiteral("\u00B7"); }
};

// The line under a text preview that shows the text around the copied
// selection, with a blank where the copied text sat. None when the item
// was captured without surrounding text.
class ContextLine {
public:
    ContextLine() = delete;

    static bool isShown(const ClipboardItem& item);
    // Before-text and a blank, "___" in the accent colour, a blank and the
    // after-text; empty parts are left out.
    static StyledText text(const ClipboardItem& item);
    static QString arrow() { return QStringLiteral("\u21B3"); }
};

// The size of a file as the file manager writes it ("12.3 kB").
QString fileSizeText(qint64 bytes);

} // namespace quorvane
