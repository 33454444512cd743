#pragma once

#include "ui/WatchedPasteLineEdit.h"

class QVariantAnimation;

namespace quorvane {

// The one-line text field of the editor cards: plain text on a softly
// rounded inset, with room around the text. A field whose entry is refused
// wears a border in the danger colour.
class DialogTextField : public WatchedPasteLineEdit {
    Q_OBJECT
public:
    explicit DialogTextField(QWidget* parent = nullptr);

    // The border comes and goes over `ms` (ease-out).
    void setErrorShown(bool shown, int ms = 0);
    bool errorShown() const { return m_errorShown; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_errorShown = false;
    qreal m_errorWidth = 0; // the border's width now, 0 to 1
    QVariantAnimation* m_errorAnimation = nullptr;
};

} // namespace quorvane
