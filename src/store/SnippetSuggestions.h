#pragma once

#include "store/ClipboardItem.h"
#include "store/HistoryIndex.h"
#include "store/ReusedItems.h"
#include "store/SnippetSuggestionEngine.h"
#include "store/TextMemo.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

class QuickPinList;
class SnippetLibrary;
class UserDefaults;
struct StoreSettings;

// Which history texts the picker marks as worth saving as a snippet: those
// the reuse rule picks, unless the user keeps them already (as a snippet or
// a quick pin), dismissed them, or switched suggestions off. It reads the
// store's lists as they stand and keeps only the dismissals of its own.
class SnippetSuggestions {
public:
    SnippetSuggestions(UserDefaults& defaults, const StoreSettings& settings, const HistoryIndex& history,
                       const ReusedItems& reused, const QuickPinList& pins, const SnippetLibrary& snippets);

    bool isSuggested(const ClipboardItem& item) const;
    // A text, judged by the newest reused history item with that text.
    bool isSuggestedText(const QString& text) const;
    // Some history item is suggested.
    bool anySuggested() const;
    // Never suggest this text again (nor the same text with a final mark).
    void dismiss(const QString& content);

private:
    // A text's suggestion key, and its hashes once asked for.
    struct Key {
        QString key;
        std::optional<QString> digest;
        std::optional<quint32> filedUnder; // where the history index files the key
    };
    // The key of `text`, worked out once for as long as the text lives: the
    // picker asks for every row it draws, and a text may run to megabytes.
    Key& keyOf(const ItemText& text) const;
    Key& keyOf(const QString& text) const;
    QString keyTextOf(const ItemText& text) const { return keyOf(text).key; }
    QString keyTextOf(const QString& text) const { return keyOf(text).key; }

    DismissedSuggestions m_dismissed;
    mutable TextMemo<Key> m_keys;
    const StoreSettings& m_settings;
    const HistoryIndex& m_history; // tells which history item is the newer
    const ReusedItems& m_reused;   // the history items pasted again
    const QuickPinList& m_pins;
    const SnippetLibrary& m_snippets;
};

} // namespace quorvane
