#include "store/ItemClassifier.h"

#include "store/ClipboardItem.h"

#include <QRegularExpression>
#include <QStringList>

namespace quorvane::ItemClassifier {

namespace {

// "^" and "$" anchor at the text's ends (no multi-line option); \d and \s
// are Unicode-aware.
QRegularExpression pattern(const char* source)
{
    return QRegularExpression(QString::fromLatin1(source), QRegularExpression::UseUnicodePropertiesOption);
}

bool matches(const QRegularExpression& expression, const QString& text)
{
    return expression.match(text).hasMatch();
}

const QRegularExpression& webLink()
{
    static const QRegularExpression expression = pattern(R"(^https?://\S+)");
    return expression;
}

bool isMusicURL(const QString& text)
{
    if (!matches(webLink(), text))
        return false;
    static const QStringList hosts{
        QStringLiteral("open.spotify.com/"), QStringLiteral("music.apple.com/"),
        QStringLiteral("soundcloud.com/"),   QStringLiteral("tidal.com/"),
        QStringLiteral("youtube.com/watch"), QStringLiteral("youtu.be/"),
    };
    const QString lower = text.toLower();
    return std::any_of(hosts.cbegin(), hosts.cend(), [&](const QString& host) { return lower.contains(host); });
}

bool isStandalonePhone(const QString& text)
{
    static const QRegularExpression letter = pattern("[A-Za-z]");
    if (matches(letter, text))
        return false;
    const auto digits = std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isNumber(); });
    if (digits < 7 || digits > 15)
        return false;
    static const QRegularExpression phone = pattern(R"(^\+?[\d\s()\-./]+$)");
    return matches(phone, text);
}

bool isStandaloneDate(const QString& text)
{
    static const QRegularExpression dates[] = {
        pattern(R"(^\d{4}-\d{2}-\d{2}(T\d{2}:\d{2}(:\d{2})?)?(\s|$))"),
        pattern(R"(^\d{4}-\d{2}-\d{2}\s+\d{2}:\d{2}(:\d{2})?(\s|$))"),
        pattern(R"(^\d{1,2}[/.-]\d{1,2}[/.-]\d{2,4}(\s|$))"),
        pattern(R"(^\d{1,2}:\d{2}(:\d{2})?(\s?[AaPp][Mm])?(\s|$))"),
    };
    return std::any_of(std::begin(dates), std::end(dates), [&](const QRegularExpression& e) { return matches(e, text); });
}

} // namespace

std::optional<ItemCategory> classify(const ClipboardItem& item)
{
    if (item.isImage)
        return ItemCategory::image;
    if (item.isFile)
        return ItemCategory::file;
    const QString text = item.content.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (item.isCode)
        return ItemCategory::code;
    if (isMusicURL(text))
        return ItemCategory::music;
    if (matches(webLink(), text))
        return ItemCategory::url;
    static const QRegularExpression email = pattern(R"(^[A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,}(\s|$))");
    if (matches(email, text))
        return ItemCategory::email;
    // Dates before phone numbers: "2025-03-01" has the digits and the
    // hyphens of a phone number, but the date patterns are the narrower.
    if (isStandaloneDate(text))
        return ItemCategory::date;
    if (isStandalonePhone(text))
        return ItemCategory::phone;
    return std::nullopt;
}

} // namespace quorvane::ItemClassifier
