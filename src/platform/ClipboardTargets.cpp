#include "platform/ClipboardTargets.h"

#include <QUtf8StringView>

namespace quorvane {

namespace {

const QString kTargetUtf8Text = QStringLiteral("text/plain;charset=utf-8");
const QString kTargetPlainText = QStringLiteral("text/plain");
const QString kTargetUtf8String = QStringLiteral("UTF8_STRING");
const QString kTargetString = QStringLiteral("STRING");
const QString kTargetText = QStringLiteral("TEXT");

// The payload's plain text as UTF-8: the UTF-8 MIME type first, then the
// plain one (which our payloads fill with UTF-8 too), then UTF8_STRING
// when a payload names it itself.
std::optional<QByteArray> plainTextOf(const PasteboardPayload& payload)
{
    for (const QString& wanted : {kTargetUtf8Text, kTargetPlainText, kTargetUtf8String})
        for (const auto& [type, data] : payload.formats)
            if (type.compare(wanted, Qt::CaseInsensitive) == 0)
                return data;
    return std::nullopt;
}

QByteArray withoutTrailingNuls(QByteArray data)
{
    while (data.endsWith('\0'))
        data.chop(1);
    return data;
}

} // namespace

ClipboardTargets::ClipboardTargets(const PasteboardPayload& payload)
{
    for (const auto& [type, data] : payload.formats)
        add(type, type, data);
    const std::optional<QByteArray> text = plainTextOf(payload);
    if (!text)
        return;
    // A C string in the writer's text would end it early for readers
    // that take it as one.
    const QByteArray utf8 = withoutTrailingNuls(*text);
    add(kTargetUtf8String, kTargetUtf8String, utf8);
    add(kTargetUtf8Text, kTargetUtf8Text, utf8);
    add(kTargetPlainText, kTargetPlainText, utf8);
    // TEXT leaves the encoding to the owner; the reply's type names it.
    add(kTargetText, kTargetUtf8String, utf8);
    if (fitsLatin1(utf8))
        add(kTargetString, kTargetString, utf8, /*toLatin1=*/true);
}

void ClipboardTargets::add(const QString& name, const QString& type, const QByteArray& data, bool toLatin1)
{
    if (name.isEmpty() || isMetaTarget(name) || offers(name))
        return;
    m_entries.append(Entry{name, type, data, toLatin1});
}

QStringList ClipboardTargets::names() const
{
    QStringList out;
    out.reserve(m_entries.size());
    for (const Entry& e : m_entries)
        out.append(e.name);
    return out;
}

bool ClipboardTargets::offers(const QString& target) const
{
    for (const Entry& e : m_entries)
        if (e.name == target)
            return true;
    return false;
}

std::optional<ClipboardTargets::Reply> ClipboardTargets::reply(const QString& target) const
{
    for (const Entry& e : m_entries) {
        if (e.name != target)
            continue;
        if (e.toLatin1)
            return Reply{e.type, QString::fromUtf8(e.data).toLatin1()};
        return Reply{e.type, e.data};
    }
    return std::nullopt;
}

bool ClipboardTargets::isMetaTarget(const QString& target)
{
    return target == QLatin1String("TARGETS") || target == QLatin1String("TIMESTAMP")
        || target == QLatin1String("MULTIPLE");
}

bool ClipboardTargets::fitsLatin1(const QByteArray& utf8)
{
    if (!QUtf8StringView(utf8.constData(), utf8.size()).isValidUtf8())
        return false;
    // In valid UTF-8 every character above U+00FF starts with a byte of
    // 0xC4 or more; the bytes of smaller ones all stay below.
    for (const char c : utf8)
        if (quint8(c) >= 0xC4)
            return false;
    return true;
}

} // namespace quorvane
