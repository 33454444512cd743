#pragma once

#include "boards/PasteSplit.h"
#include "boards/panel/PanelDialogCard.h"
#include "boards/panel/PanelDialogLayer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;

namespace quorvane {

class BoardPanelState;
class DialogButton;
class HighlightedTextEditor;
class SplitChoiceList;
class SplitTextForm;
class SplitChoiceRadio;

// The Add Text dialog drawn over the board panel: the user pastes, types or
// loads a text, sees in the editor how it will be cut, chooses to keep it
// as one item or split it by paragraphs or by lines, and adds the items.
// It covers its parent with a dimmed backdrop; a click on the backdrop
// closes it only while the text is blank. Its top 46 pixels still move the
// panel.
//
// On the panel it takes its turn in the panel's dialog order: opened while
// a dialog before it shows, it waits with its text until that one closes.
//
// The dialog needs the keyboard while it shows: it says so by
// keyboardWanted(true) when it comes on screen and keyboardWanted(false)
// when it closes, so the panel can take the keyboard and give it back. A
// dialog before it that hides it takes the keyboard over instead.
class AddTextDialog : public PanelDialogLayer {
    Q_OBJECT
public:
    struct Services {
        // Adds one text item per content (the open board's addItems()).
        std::function<void(const QStringList&)> addItems;
        // "Load from file…": the text of a file the user picks, or none
        // (cancelled, or refused with its own alert). Hidden when none.
        std::function<std::optional<QString>()> chooseTextFile;
        // The panel's dialogs; alone, the dialog shows whenever it is open.
        BoardPanelState* dialogs = nullptr;
    };

    explicit AddTextDialog(Services services, QWidget* parent = nullptr);

    // Opens empty, keeping everything together.
    void present();
    // A dropped text file: appended after a blank line when the dialog is
    // open with text, else the dialog opens with it. A file with a "## "
    // line selects paragraphs.
    void presentWithFileText(const QString& text);
    // Closes and forgets the text.
    void dismiss();
    // Adds the items of the current text and mode and closes; nothing (and
    // the dialog stays) when the text makes no item.
    void commit();
    void loadFromFile();

    // Open: presented and not yet closed, shown or waiting for its turn.
    bool isOpen() const { return m_open; }
    // On screen as the panel's dialog; false as soon as it starts to leave.
    bool isShowing() const { return isShownAsWanted(); }
    QString text() const;
    void setText(const QString& text);
    PasteSplitMode splitMode() const { return m_mode; }
    void setSplitMode(PasteSplitMode mode);
    PasteSplit::Counts counts() const { return m_counts; }
    int commitCount() const;

    HighlightedTextEditor* editor() const { return m_editor; }
    SplitChoiceRadio* singleChoice() const;
    SplitChoiceRadio* paragraphsChoice() const;
    SplitChoiceRadio* linesChoice() const;
    DialogButton* addButton() const { return m_add; }
    QWidget* card() const { return m_card; }

Q_SIGNALS:
    void keyboardWanted(bool wanted);
    void dismissed();

protected:
    void placeCard() override;
    void backdropPressed(QMouseEvent* event) override;
    void escapePressed() override { dismiss(); }

private:
    void textChanged();
    void refresh();
    void refreshShown();
    void open();
    void setOpen(bool open);

    Services m_services;
    bool m_open = false;
    PasteSplitMode m_mode = PasteSplitMode::single;
    PasteSplit::Counts m_counts;

    PanelDialogCard* m_card = nullptr;
    HighlightedTextEditor* m_editor = nullptr;
    SplitTextForm* m_form = nullptr;
    DialogButton* m_add = nullptr;
};

} // namespace quorvane
