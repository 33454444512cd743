#pragma once

#include "boards/ui/WindowChromeHandles.h"

class QAbstractButton;
class QLineEdit;

namespace quorvane {

class BoardPanelState;
class BoardTitleButton;
class PanelPillButton;
class PanelSymbolButton;

// The strip across the top of the board panel: back to the picker, the
// board's symbol and title (click to rename in place), then Open, Save,
// the appearance switch and Close. Dragging the strip between its controls
// moves the panel.
class BoardPanelHeader : public WindowDragHandle {
    Q_OBJECT
public:
    explicit BoardPanelHeader(BoardPanelState& state, QWidget* parent = nullptr);

    QLineEdit* titleField() const { return m_titleField; }
    // Where Tab starts in the header: the back button.
    QWidget* firstControl() const;
    QAbstractButton* titleButton() const;
    PanelSymbolButton* appearanceButton() const { return m_appearance; }
    void refresh();

    // The appearance button's symbol and tooltip for a stored setting.
    static QString appearanceSymbol(const QString& mode);
    static QString appearanceToolTip(const QString& mode);

Q_SIGNALS:
    void backRequested();
    void openRequested();
    void saveRequested();
    void appearanceRequested();
    void closeRequested();
    void noticeRequested(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void beginRename();
    void commitRename();

    BoardPanelState& m_state;
    PanelSymbolButton* m_back;
    PanelSymbolButton* m_symbol;
    BoardTitleButton* m_title;
    QLineEdit* m_titleField;
    PanelPillButton* m_open;
    PanelPillButton* m_save;
    PanelSymbolButton* m_appearance;
    PanelSymbolButton* m_close;
};

} // namespace quorvane
