/*
 * Answers each lookup from a memo of folded forms, replaced by an empty one whenever the search's
 * language differs from the last.
 */
#include "picker/FoldedTexts.h"

#include "picker/PickerSearch.h"

namespace quorvane {

const QString* FoldedTexts::folded(const QString& text, const PickerSearch& search)
{
    if (search.language() != m_language) {
        m_forms = TextMemo<Form>();
        m_language = search.language();
    }
    const SearchFolding& folding = search.folding();
    const Form& form = m_forms.of(text, [&](const QString& whole) {
        if (folding.foldsAsciiPlainly() && ItemSearchForm::isAscii(whole))
            return Form{true, {}};
        return Form{false, folding.fold(whole)};
    });
    // Points into the memo, so a later call in another language leaves it dangling.
    return form.asIs ? nullptr : &form.folded;
}

} // namespace quorvane
