#include "boards/panel/SplitTextForm.h"

#include "boards/panel/BoardPanelControls.h"
#include "boards/panel/HighlightedTextEditor.h"
#include "boards/panel/PanelDialogCard.h"
#include "boards/panel/PanelDialogSurfaces.h"
#include "boards/panel/SplitChoiceList.h"
#include "ui/Theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvane {

SplitTextForm::SplitTextForm(const QString& question, const QString& singleChoice, QWidget* card,
                             QVBoxLayout* column)
    : QObject(card)
{
    auto* area = new PanelInputBox(1.0, false, card);
    area->setMinimumHeight(200);
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    m_editor = new HighlightedTextEditor(area);
    areaLayout->addWidget(m_editor);
    column->addWidget(area, 1);
    m_editor->installEventFilter(this);
    // A click into the text takes the keyboard back, after the user typed
    // in another program meanwhile.
    makeKeyboardField(m_editor);

    m_choiceSection = new QWidget(card);
    auto* sectionLayout = new QVBoxLayout(m_choiceSection);
    sectionLayout->setContentsMargins(0, 0, 0, 0);
    sectionLayout->setSpacing(6);
    auto* caption = new QLabel(question, m_choiceSection);
    caption->setFont(Theme::font(11, QFont::DemiBold));
    setLabelColour(caption, Theme::subtleText());
    sectionLayout->addWidget(caption);
    m_choices = new SplitChoiceList(singleChoice, m_choiceSection);
    connect(m_choices, &SplitChoiceList::modeChosen, this, &SplitTextForm::modeChosen);
    sectionLayout->addWidget(m_choices);
    column->addWidget(m_choiceSection);

    connect(&Theme::shared(), &Theme::appearanceChanged, caption,
            [caption] { setLabelColour(caption, Theme::subtleText()); });
}

SplitChoiceRadio* SplitTextForm::singleChoice() const { return m_choices->keepChoice(); }
SplitChoiceRadio* SplitTextForm::paragraphsChoice() const { return m_choices->paragraphsChoice(); }
SplitChoiceRadio* SplitTextForm::linesChoice() const { return m_choices->linesChoice(); }

bool SplitTextForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Q_EMIT escapePressed();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvane
