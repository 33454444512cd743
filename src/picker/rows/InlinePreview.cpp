#include "picker/rows/InlinePreview.h"

#include <QCache>
#include <QRegularExpression>

namespace quorvane {

namespace {

constexpr int cacheLimit = 200;

QCache<QString, StyledText>& cache()
{
    static QCache<QString, StyledText> previews(cacheLimit);
    return previews;
}

const QRegularExpression& codePattern()
{
    static const QRegularExpression pattern(QStringLiteral("`([^`]+)`"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Unicode white space or a backtick ends an address.
const QRegularExpression& addressPattern()
{
    static const QRegularExpression pattern(QStringLiteral("https?://[^\\s`]+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// A stretch of plain text, its web addresses coloured. Found within the
// stretch alone, an address never runs on into the code that follows it.
void appendPlain(StyledText& styled, const QString& text)
{
    qsizetype cursor = 0;
    auto addresses = addressPattern().globalMatch(text);
    while (addresses.hasNext()) {
        const QRegularExpressionMatch match = addresses.next();
        styled.append({text.mid(cursor, match.capturedStart() - cursor), FontRole::body, ColorRole::primaryText,
                       std::nullopt});
        styled.append({match.captured(), FontRole::body, ColorRole::link, std::nullopt});
        cursor = match.capturedEnd();
    }
    styled.append({text.mid(cursor), FontRole::body, ColorRole::primaryText, std::nullopt});
}

} // namespace

void InlinePreview::appendCodeSpan(StyledText& styled, const QString& code, FontRole font)
{
    styled.append({code, font, ColorRole::inlineCodeText, ColorRole::inlineCodeBackground});
}

StyledText InlinePreview::build(const QString& text)
{
    StyledText styled;
    qsizetype cursor = 0;
    auto matches = codePattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        appendPlain(styled, text.mid(cursor, match.capturedStart() - cursor));
        // Addresses inside code spans keep the code colours.
        appendCodeSpan(styled, match.captured(1));
        cursor = match.capturedEnd();
    }
    appendPlain(styled, text.mid(cursor));
    return styled;
}

StyledText InlinePreview::styled(const QString& text)
{
    if (const StyledText* cached = cache().object(text))
        return *cached;
    StyledText built = build(text);
    cache().insert(text, new StyledText(built));
    return built;
}

bool InlinePreview::isBareAddress(TextView content)
{
    // Rows ask on every show, and the text may be a copied file of hundreds
    // of megabytes: a text far longer than any address is none, and the
    // rest is looked at in place, never copied.
    if (content.size() > 2 * maxAddressLength)
        return false;
    return content.visit([](auto text) {
        while (!text.isEmpty() && QChar(text.front()).isSpace())
            text = text.sliced(1);
        while (!text.isEmpty() && QChar(text.back()).isSpace())
            text.chop(1);
        if (text.size() > maxAddressLength)
            return false;
        if (!text.startsWith(QLatin1String("http://")) && !text.startsWith(QLatin1String("https://")))
            return false;
        return !text.contains(QLatin1Char(' ')) && !text.contains(QLatin1Char('\n'));
    });
}

int InlinePreview::cachedCount()
{
    return int(cache().count());
}

void InlinePreview::clearCache()
{
    cache().clear();
}

} // namespace quorvane
