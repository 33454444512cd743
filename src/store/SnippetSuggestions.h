#pragma once

#include "store/ClipboardItem.h"
#include "store/SnippetSuggestionEngine.h"

#include <QList>
#include <QString>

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
    SnippetSuggestions(UserDefaults& defaults, const StoreSettings& settings, const QList<ClipboardItem>& history,
                       const QuickPinList& pins, const SnippetLibrary& snippets);

    bool isSuggested(const ClipboardItem& item) const;
    // A text, judged by the newest reused history item with that text.
    bool isSuggestedText(const QString& text) const;
    // Some history item is suggested.
    bool anySuggested() const;
    // Never suggest this text again (nor the same text with a final mark).
    void dismiss(const QString& content);

private:
    DismissedSuggestions m_dismissed;
    const StoreSettings& m_settings;
    const QList<ClipboardItem>& m_history;
    const QuickPinList& m_pins;
    const SnippetLibrary& m_snippets;
};

} // namespace quorvane
