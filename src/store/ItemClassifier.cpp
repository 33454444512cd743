#include "store/ItemClassifier.h"

#include "store/ClipboardItem.h"
#include "store/TextDetector.h"


namespace quorvane::ItemClassifier {

std::optional<ItemCategory> classify(const ClipboardItem& item)
{
    if (item.isImage)
        return ItemCategory::image;
    if (item.isFile)
        return ItemCategory::file;
    const QString text = item.content.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (item.isCode)
        return ItemCategory::code;
    if (TextDetector::isMusicLink(text))
        return ItemCategory::music;
    if (TextDetector::startsWithWebLink(text))
        return ItemCategory::url;
    if (TextDetector::startsWithEmail(text))
        return ItemCategory::email;
    // Dates before phone numbers: "2025-03-01" has the digits and the
    // hyphens of a phone number, but the date patterns are the narrower.
    if (TextDetector::isStandaloneDate(text))
        return ItemCategory::date;
    if (TextDetector::isStandalonePhone(text))
        return ItemCategory::phone;
    return std::nullopt;
}

} // namespace quorvane::ItemClassifier
