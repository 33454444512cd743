#pragma once

#include "picker/actions/TextTools.h"
#include "store/ClipboardItem.h"

namespace quorvane {

class ActionResults;

// The "Transform" entries of a text item: each rewrites the item's text
// and delivers it as a new item on top of the history; the item itself
// stays as it was. A rewrite that leaves nothing (joined or cleaned-up
// blanks, an extraction that finds nothing) does nothing; a clean-up that
// changes nothing points at the item itself. Main thread.
class TextToolActions {
public:
    explicit TextToolActions(ActionResults& results);

    void toUppercase(const ClipboardItem& item);
    void toLowercase(const ClipboardItem& item);
    void toTitleCase(const ClipboardItem& item);
    void removeLineBreaks(const ClipboardItem& item);
    void cleanUpFormatting(const ClipboardItem& item);
    // `kind` is an extract kind's raw value; an unknown one does nothing.
    void extractClicked(const ClipboardItem& item, const QString& kind);

private:
    void deliverUnlessEmpty(const QString& text);

    ActionResults& m_results;
};

} // namespace quorvane
