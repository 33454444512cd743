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

// Unicode white space, the hair spaces around code spans included, ends an
// address.
const QRegularExpression& addressPattern()
{
    static const QRegularExpression pattern(QStringLiteral("https?://[^\\s`]+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

StyledRun plainRun(const QString& text)
{
    return {text, FontRole::body, ColorRole::primaryText, std::nullopt};
}

} // namespace

void InlinePreview::appendCodeSpan(StyledText& styled, const QString& code, FontRole font)
{
    styled.append({hairSpace + code + hairSpace, font, ColorRole::inlineCodeText, ColorRole::inlineCodeBackground});
}

StyledText InlinePreview::build(const QString& text)
{
    StyledText styled;
    qsizetype cursor = 0;
    auto matches = codePattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedStart() > cursor)
            styled.append(plainRun(text.mid(cursor, match.capturedStart() - cursor)));
        appendCodeSpan(styled, match.captured(1));
        cursor = match.capturedEnd();
    }
    if (cursor < text.size())
        styled.append(plainRun(text.mid(cursor)));

    // Addresses inside code spans keep the code colours.
    const QString built = styled.text();
    auto addresses = addressPattern().globalMatch(built);
    while (addresses.hasNext()) {
        const QRegularExpressionMatch match = addresses.next();
        const StyledRun* first = styled.runAt(match.capturedStart());
        if (!first || first->font != FontRole::body)
            continue;
        styled.restyle(match.capturedStart(), match.capturedLength(), [](StyledRun& run) { run.color = ColorRole::link; });
    }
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

bool InlinePreview::isBareAddress(const QString& content)
{
    const QString trimmed = content.trimmed();
    if (!trimmed.startsWith(QLatin1String("http://")) && !trimmed.startsWith(QLatin1String("https://")))
        return false;
    return !trimmed.contains(QLatin1Char(' ')) && !trimmed.contains(QLatin1Char('\n'));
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
