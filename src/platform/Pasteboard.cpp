#include "platform/Pasteboard.h"

namespace quorvane {

QStringList PasteboardContents::imageTypes()
{
    return {QStringLiteral("image/png"), QStringLiteral("image/jpeg"), QStringLiteral("image/tiff"),
            QStringLiteral("image/bmp"), QStringLiteral("image/webp")};
}

void PasteboardPayload::set(const QString& type, const QByteArray& data)
{
    for (auto& f : formats) {
        if (f.first == type) {
            f.second = data;
            return;
        }
    }
    formats.append({type, data});
}

std::optional<QByteArray> PasteboardPayload::value(const QString& type) const
{
    for (const auto& f : formats)
        if (f.first == type)
            return f.second;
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
