#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace quorvane {

// The rules behind the link entries of a text item's menu: whether the
// text is a link, which links it holds, the web search for it and its
// Markdown link.
namespace LinkTools {

// The page a web search opens: the query goes in "q".
QString webSearchEndpoint();

// The longest web search address handed on, in bytes: what browsers and
// search pages take everywhere. A longer query is cut.
inline constexpr qsizetype maxSearchUrlLength = 2048;

// The link a text is, when its trimmed form starts with "http://" or
// "https://" (exactly so) and parses whole as a URL. A blank inside tells
// a text of several lines or words at once, without parsing it whole. The
// punctuation of a sentence after it is no part of the link.
std::optional<QUrl> linkText(const QString& text);

// The "http://" or "https://" links written in the text that parse, in
// order, repeats included, each without the punctuation of the sentence
// around it: the first `maxCount` of them, found without
// reading past the last one.
QList<QUrl> detectedLinks(const QString& text, qsizetype maxCount);

// A link's title in the "Open URL" list: whole up to 50 characters, else
// its first 47 and "...".
QString linkEntryTitle(const QUrl& url);

// Only web links are handed to the browser.
bool isWebLink(const QUrl& url);

// The search for the trimmed text. The whole text is one query value:
// every character but letters, digits and "-._~" is percent-encoded, so
// "AT&T" searches for "AT&T" and "a+b" for "a+b". A text whose search would
// be longer than maxSearchUrlLength is searched for its start, cut after
// its last whole word that fits (or its last whole character when a
// single word is longer); only that start is read.
std::optional<QUrl> webSearchUrl(const QString& text);

// "[host](link)" for a text that is a link with a host; the target is the
// trimmed text as written.
std::optional<QString> markdownLink(const QString& text);

} // namespace LinkTools

} // namespace quorvane
