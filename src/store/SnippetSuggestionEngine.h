#pragma once

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace quorvane {

struct ClipboardItem;
class UserDefaults;

// The rule that notices a text being reused often enough, over more than a
// day, to be worth keeping as a snippet.
namespace SnippetSuggestionEngine {

// The text in canonical Unicode form, trimmed, with one final . ! ? , ; or :
// dropped and trimmed again.
QString normalizedKey(const QString& text);
// The key as a part of a text already in canonical form: where the key of
// `canonical` starts, and how long it is.
QStringView keyPart(QStringView canonical);
QLatin1StringView keyPart(QLatin1StringView canonical);

// The SHA-256 of the normalized key's UTF-8 bytes in lowercase hex: what
// the list of dismissed suggestions stores instead of the text itself.
QString hash(const QString& text);
// The same of a key already normalized.
QString hashOfKey(const QString& key);

// How many times a whole text has been put in canonical form or hashed
// here since the program began: a row drawn again must not do either, and
// this lets that be seen.
quint64 wholeTextWorks();

// Whether `item` qualifies. The predicates are asked at most once each, and
// only when the rule gets to them, since they scan snippets, pins or the
// dismissed list (whether the item's hash is in it) and read the whole text.
bool qualifies(const ClipboardItem& item, const std::function<bool()>& isAlreadySnippet,
               const std::function<bool()>& isPinned, const std::function<bool()>& isDismissed);

} // namespace SnippetSuggestionEngine

// The texts the user asked never to be suggested again, kept by hash in
// the settings (oldest first, at most 200) and read once per store.
class DismissedSuggestions {
public:
    static constexpr int capacity = 200;
    static inline const QString key = QStringLiteral("snippetSuggestionDismissedHashes");

    explicit DismissedSuggestions(UserDefaults& defaults);

    bool contains(const QString& hash) const;
    void dismiss(const QString& content);

private:
    UserDefaults& m_defaults;
    mutable std::optional<QSet<QString>> m_cache;
};

} // namespace quorvane
