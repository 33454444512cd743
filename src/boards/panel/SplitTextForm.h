#pragma once

#include "boards/PasteSplit.h"

#include <QObject>
#include <QString>

class QVBoxLayout;
class QWidget;

namespace quorvane {

class HighlightedTextEditor;
class SplitChoiceList;
class SplitChoiceRadio;

// The text box and the split choices under it, as the dialogs that add and
// edit a board's text show them, added to a card's column: the editor takes
// the spare height, and the question above the choices keeps its colour
// with the appearance. Return in the editor is a new line, so Escape there
// is reported rather than left to the editor.
class SplitTextForm : public QObject {
    Q_OBJECT
public:
    SplitTextForm(const QString& question, const QString& singleChoice, QWidget* card, QVBoxLayout* column);

    HighlightedTextEditor* editor() const { return m_editor; }
    QWidget* choiceSection() const { return m_choiceSection; }
    SplitChoiceList* choices() const { return m_choices; }
    SplitChoiceRadio* singleChoice() const;
    SplitChoiceRadio* paragraphsChoice() const;
    SplitChoiceRadio* linesChoice() const;

Q_SIGNALS:
    void modeChosen(quorvane::PasteSplitMode mode);
    void escapePressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HighlightedTextEditor* m_editor = nullptr;
    QWidget* m_choiceSection = nullptr;
    SplitChoiceList* m_choices = nullptr;
};

} // namespace quorvane
