#pragma once

#include <QString>
#include <QStringList>

namespace quorvane {

// Recognises links, e-mail addresses, phone numbers and dates in a text. An
// item's kind asks whether the whole text is (or starts with) one of them;
// the Extract tools ask for every one inside it. Both read the same
// expressions, so a text labelled a phone number, date or e-mail address is
// one the Extract menu finds that kind in, and so is a link unless its
// address has no valid host.
namespace TextDetector {

// Whole-text tests, on a text already trimmed by the caller.

// An "http://" or "https://" link at the very start (scheme as written).
bool startsWithWebLink(const QString& text);

// A link or address found in a text without the punctuation that ends the
// sentence around it: ".", ",", ";", ":", "!", "?", straight and curly
// closing quotes, and a ")" or "]" the link did not open. In "(see
// https://x.org/a_(b)).", the link is "https://x.org/a_(b)"; in
// "“https://x.org/a”", "https://x.org/a".
QString withoutTrailingPunctuation(QString link);
// The same, as the length of `link` that stays.
qsizetype lengthWithoutTrailingPunctuation(QStringView link);

// A web link to a track or video on one of the streaming services.
bool isMusicLink(const QString& text);
// An e-mail address at the start, followed by a blank or the end.
bool startsWithEmail(const QString& text);
// Only digits and phone punctuation, 7 to 15 digits, no ASCII letters.
bool isStandalonePhone(const QString& text);
// A date or a clock time at the start, followed by a blank or the end.
bool isStandaloneDate(const QString& text);

// Finders: every match in order of appearance, repeats included.

// Absolute, fully encoded URLs of web and ftp links, "www." ones made
// "http://"; mail links are left to emails().
QStringList links(const QString& text);
QStringList emails(const QString& text);
// A text that is one phone number as a whole is found whole, however it is
// grouped.
QStringList phones(const QString& text);
// The date expressions as written.
QStringList dates(const QString& text);

} // namespace TextDetector

} // namespace quorvane
