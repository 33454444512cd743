/*
 * Keeps a payload as an ordered list of type and bytes pairs, searched from the front, with one
 * entry per type as long as entries go in through set().
 */
#include "platform/Pasteboard.h"

namespace quorvane {

QStringList PasteboardContents::imageTypes()
{
    return {QStringLiteral("image/png"), QStringLiteral("image/jpeg"), QStringLiteral("image/tiff"),
            QStringLiteral("image/bmp"), QStringLiteral("image/webp")};
}

void PasteboardPayload::set(const QString& type, const QByteArray& data)
{
    // The kept text would no longer be what the formats say.
    if (type.startsWith(QLatin1String("text/plain"), Qt::CaseInsensitive) || type == QLatin1String("UTF8_STRING")
        || type == QLatin1String("STRING") || type == QLatin1String("TEXT"))
        plainText.reset();
    // A type set again keeps its place in the order and only its bytes change; types are compared
    // case-sensitively here.
    for (auto& f : formats) {
        if (f.first == type) {
            f.second = data;
            return;
        }
    }
    formats.append({type, data});
}

void PasteboardPayload::setPlainText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    set(QStringLiteral("text/plain;charset=utf-8"), utf8);
    set(QStringLiteral("text/plain"), utf8);
    // Must come last: both set() calls above reset plainText.
    plainText = text;
}

std::optional<QByteArray> PasteboardPayload::value(const QString& type) const
{
    for (const auto& f : formats)
        if (f.first == type)
            return f.second;
    // None means the type is absent; one set with empty bytes still yields a value, so has() is
    // true for it.
    return std::nullopt;
}

QStringList PasteboardPayload::types() const
{
    QStringList out;
    for (const auto& f : formats)
        out.append(f.first);
    return out;
}

} // namespace quorvane
