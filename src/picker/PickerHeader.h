#pragma once

#include "picker/PickerTab.h"
#include "picker/WindowDragArea.h"

#include <QList>

class QHBoxLayout;

namespace quorvane {

class PickerSearchBox;
class PickerTabButton;
class SymbolButton;

// The picker's header row: the tab group, the "Saved" mark, the search
// group and, after a hairline, the header buttons at the right edge. Its
// empty parts move the window.
class PickerHeader : public WindowDragArea {
    Q_OBJECT
public:
    PickerHeader(const QString& searchPlaceholder, QWidget* parent = nullptr);

    PickerTabButton* tabButton(PickerTab tab) const;
    PickerSearchBox* searchBox() const { return m_search; }
    QWidget* savedMark() const { return m_saved; }
    SymbolButton* settingsButton() const { return m_settings; }
    SymbolButton* closeButton() const { return m_close; }

    void setActiveTab(PickerTab tab);
    void setSavedMarkShown(bool shown, int transitionMs);
    void applyTheme();

Q_SIGNALS:
    void tabChosen(quorvane::PickerTab tab);
    void settingsClicked();
    void closeClicked();

private:
    QList<PickerTabButton*> m_tabs;
    QWidget* m_saved;
    PickerSearchBox* m_search;
    SymbolButton* m_settings;
    SymbolButton* m_close;
};

} // namespace quorvane
