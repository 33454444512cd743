#pragma once

#include "store/TextMemo.h"

#include <QString>

namespace quorvane {

class PickerSearch;

// The folded forms of the texts the picker's search reads whole (the
// pins' texts, the snippets' names and texts), each made once in the
// search's language and kept for as long as that very text lives: a
// keystroke folds none of them again, and a snippet changed is folded
// anew. Plain ASCII texts get no copy where the language folds them
// plainly: the search reads them as they are.
class FoldedTexts {
public:
    // The folded form of `text` in `search`'s language; null for a text
    // searched as it is.
    const QString* folded(const QString& text, const PickerSearch& search);

private:
    struct Form {
        bool asIs = false;
        QString folded;
    };
    int m_language = -1;
    TextMemo<Form> m_forms;
};

} // namespace quorvane
