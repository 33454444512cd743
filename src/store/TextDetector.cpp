#include "store/TextDetector.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace quorvane::TextDetector {

namespace {

// Unicode-aware \d, \s, \w and \b throughout, so digits of other scripts
// count the same for a label and for Extract. "^" and "$" anchor at the
// text's ends (no multi-line option).
QRegularExpression pattern(const QString& source, QRegularExpression::PatternOptions extra = {})
{
    return QRegularExpression(source, QRegularExpression::UseUnicodePropertiesOption | extra);
}

bool matches(const QRegularExpression& expression, const QString& text)
{
    return expression.match(text).hasMatch();
}

QStringList allMatches(const QRegularExpression& expression, const QString& text)
{
    QStringList found;
    for (auto it = expression.globalMatch(text); it.hasNext();)
        found.append(it.next().captured(0));
    return found;
}

qsizetype digitCount(const QString& text)
{
    return std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isNumber(); });
}

// Both cases spelled out, so the label and Extract read the same letters.
const QString emailCore = QStringLiteral(R"([A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,})");

// Written-out dates for Extract. It includes every form the label accepts at
// a text's start (ISO dates with a time, day-month-year with "/", "." or "-",
// clock times), so a text labelled a date always offers one.
// %1 a month's name, %2 a weekday's, %3 an optional year, %4 an optional
// ordinal ending, %5 an optional time of day.
const QString dateCore =
    QStringLiteral(R"((?:\d{4}-\d{1,2}-\d{1,2}(?:(?:T|\s+)\d{2}:\d{2}(?::\d{2})?)?)"
                   R"(|\d{1,2}[/.-]\d{1,2}[/.-]\d{2,4})"
                   R"(|\d{1,2}:\d{2}(?::\d{2})?(?:\s?[ap]m)?)"
                   R"(|%1\.?\s+\d{1,2}%4%3)"
                   R"(|\d{1,2}%4\s+%1\.?%3)"
                   R"(|(?:next|last|this)\s+(?:%2|week|month|year))"
                   R"(|today|tomorrow|yesterday|tonight|%2)%5)")
        .arg(QStringLiteral("(?:jan(?:uary)?|feb(?:ruary)?|mar(?:ch)?|apr(?:il)?|may|june?|july?|aug(?:ust)?"
                            "|sep(?:t(?:ember)?)?|oct(?:ober)?|nov(?:ember)?|dec(?:ember)?)"),
             QStringLiteral("(?:monday|tuesday|wednesday|thursday|friday|saturday|sunday)"),
             QStringLiteral(R"((?:,?\s+\d{4})?)"), QStringLiteral("(?:st|nd|rd|th)?"),
             QStringLiteral(R"((?:,?\s+at\s+\d{1,2}(?:[:.]\d{2})?\s*(?:am|pm)?)?)"));

const QRegularExpression& webLinkStart()
{
    static const QRegularExpression expression = pattern(QStringLiteral(R"(^https?://\S+)"));
    return expression;
}

const QRegularExpression& datesInText()
{
    static const QRegularExpression expression =
        pattern(QStringLiteral(R"(\b%1\b)").arg(dateCore), QRegularExpression::CaseInsensitiveOption);
    return expression;
}

} // namespace

qsizetype lengthWithoutTrailingPunctuation(QStringView link)
{
    static const QString sentenceMarks = QStringLiteral(".,;:!?'\"\u2019\u201D");
    qsizetype end = link.size();
    while (end > 0) {
        const QChar last = link.at(end - 1);
        if (sentenceMarks.contains(last)) {
            --end;
            continue;
        }
        // Some addresses hold brackets of their own ("wiki/Foo_(bar)"): a
        // closing one stays while the link opened as many.
        const QChar opening = last == u')' ? QChar(u'(') : last == u']' ? QChar(u'[') : QChar();
        if (!opening.isNull()) {
            const QStringView kept = link.first(end);
            if (kept.count(opening) < kept.count(last)) {
                --end;
                continue;
            }
        }
        break;
    }
    return end;
}

QString withoutTrailingPunctuation(QString link)
{
    link.truncate(lengthWithoutTrailingPunctuation(link));
    return link;
}

bool startsWithWebLink(const QString& text)
{
    return matches(webLinkStart(), text);
}

bool isMusicLink(const QString& text)
{
    if (!startsWithWebLink(text))
        return false;
    static const QStringList hosts{
        QStringLiteral("open.spotify.com/"), QStringLiteral("music.apple.com/"),
        QStringLiteral("soundcloud.com/"),   QStringLiteral("tidal.com/"),
        QStringLiteral("youtube.com/watch"), QStringLiteral("youtu.be/"),
    };
    const QString lower = text.toLower();
    return std::any_of(hosts.cbegin(), hosts.cend(), [&](const QString& host) { return lower.contains(host); });
}

bool startsWithEmail(const QString& text)
{
    static const QRegularExpression expression = pattern(QStringLiteral(R"(^%1(\s|$))").arg(emailCore));
    return matches(expression, text);
}

bool isStandalonePhone(const QString& text)
{
    static const QRegularExpression letter = pattern(QStringLiteral("[A-Za-z]"));
    if (matches(letter, text))
        return false;
    const qsizetype digits = digitCount(text);
    if (digits < 7 || digits > 15)
        return false;
    static const QRegularExpression phone = pattern(QStringLiteral(R"(^\+?[\d\s()\-./]+$)"));
    return matches(phone, text);
}

bool isStandaloneDate(const QString& text)
{
    static const QRegularExpression dates[] = {
        pattern(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}(T\d{2}:\d{2}(:\d{2})?)?(\s|$))")),
        pattern(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}\s+\d{2}:\d{2}(:\d{2})?(\s|$))")),
        pattern(QStringLiteral(R"(^\d{1,2}[/.-]\d{1,2}[/.-]\d{2,4}(\s|$))")),
        pattern(QStringLiteral(R"(^\d{1,2}:\d{2}(:\d{2})?(\s?[AaPp][Mm])?(\s|$))")),
    };
    return std::any_of(std::begin(dates), std::end(dates), [&](const QRegularExpression& e) { return matches(e, text); });
}

QStringList links(const QString& text)
{
    static const QRegularExpression candidate = pattern(
        QStringLiteral(R"((?:\b(?:https?|ftp)://|\bwww\.)[^\s<>"]+)"), QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    for (const QString& raw : allMatches(candidate, text)) {
        const QString trimmed = withoutTrailingPunctuation(raw);
        const bool bare = trimmed.startsWith(QStringLiteral("www."), Qt::CaseInsensitive);
        const QUrl url(bare ? QStringLiteral("http://") + trimmed : trimmed, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            continue;
        found.append(url.toString(QUrl::FullyEncoded));
    }
    return found;
}

QStringList emails(const QString& text)
{
    static const QRegularExpression expression = pattern(emailCore);
    return allMatches(expression, text);
}

QStringList phones(const QString& text)
{
    // A text that is nothing but a phone number is one, however grouped.
    const QString whole = text.trimmed();
    if (isStandalonePhone(whole) && !isStandaloneDate(whole))
        return {whole};
    // In running text: an optional country code, an optional area code in
    // parentheses, then groups of digits joined by single separators, or one
    // unbroken run; 7 to 15 digits in all.
    static const QRegularExpression expression = pattern(QStringLiteral(
        R"((?<![\w+.-])(?:\+\d{1,3}[\s.-]?)?(?:\(\d{1,4}\)[\s.-]?)?(?:\d{2,4}(?:[\s./-]\d{2,4}){1,4}|\d{7,15})(?![\w.-]*\d))"));
    // Digits that belong to a date are no phone number, as for the label.
    QList<std::pair<qsizetype, qsizetype>> dateSpans;
    for (auto it = datesInText().globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        dateSpans.append({match.capturedStart(), match.capturedEnd()});
    }
    // Dates and candidates both come in text order: one walk along the
    // dates serves every candidate (a text of dated lines holds as many
    // dates as candidates).
    qsizetype nextDate = 0;
    QStringList found;
    for (auto it = expression.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        const qsizetype digits = digitCount(match.captured(0));
        // A date that ends before this candidate ends before every later one.
        while (nextDate < dateSpans.size() && dateSpans[nextDate].second <= match.capturedStart())
            ++nextDate;
        const bool inDate = nextDate < dateSpans.size() && dateSpans[nextDate].first < match.capturedEnd();
        if (digits >= 7 && digits <= 15 && !inDate)
            found.append(match.captured(0));
    }
    return found;
}

QStringList dates(const QString& text)
{
    return allMatches(datesInText(), text);
}

} // namespace quorvane::TextDetector
