#pragma once

#include "picker/state/PickerTab.h"
#include "ui/WindowDragArea.h"

#include <QList>

class QAbstractButton;
class QHBoxLayout;

namespace quorvane {

class PickerSearchBox;
class PickerTabButton;
class SymbolButton;
class SymbolMenuButton;

// The picker's header row: the tab group, the "Saved" mark, the search
// group and, after a hairline, the header buttons at the right edge:
// appearance, pause, settings, clear (on the clipboard tab only) and close.
// Its empty parts move the window. The two menus are filled by the owner.
class PickerHeader : public WindowDragArea {
    Q_OBJECT
public:
    PickerHeader(const QString& searchPlaceholder, QWidget* parent = nullptr);

    PickerTabButton* tabButton(PickerTab tab) const;
    PickerSearchBox* searchBox() const { return m_search; }
    QWidget* savedMark() const { return m_saved; }
    SymbolButton* appearanceButton() const { return m_appearance; }
    SymbolMenuButton* pauseButton() const { return m_pause; }
    SymbolButton* settingsButton() const { return m_settings; }
    SymbolMenuButton* clearButton() const { return m_clear; }
    SymbolButton* closeButton() const { return m_close; }
    // The buttons at the right edge that show now, left to right, as the
    // keyboard moves among them.
    QList<QAbstractButton*> keyboardButtons() const;

    // The clear menu belongs to the clipboard tab.
    void setActiveTab(PickerTab tab);
    // The appearance button shows the mode in force.
    void setAppearanceLook(const QString& symbol, const QString& toolTip);
    // A paused capture marks the pause button in the accent colour.
    void setCapturePaused(bool paused);
    void setSavedMarkShown(bool shown, int transitionMs);
    void applyTheme();

Q_SIGNALS:
    void tabChosen(quorvane::PickerTab tab);
    void appearanceClicked();
    void settingsClicked();
    void closeClicked();

private:
    QList<PickerTabButton*> m_tabs;
    QWidget* m_saved;
    PickerSearchBox* m_search;
    SymbolButton* m_appearance;
    SymbolMenuButton* m_pause;
    SymbolButton* m_settings;
    SymbolMenuButton* m_clear;
    SymbolButton* m_close;
};

} // namespace quorvane
