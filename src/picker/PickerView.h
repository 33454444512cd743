#pragma once

#include "picker/PickerDialogOverlay.h"
#include "picker/PickerListView.h"

#include <QUuid>
#include <QWidget>

#include <optional>

class QLineEdit;
class QStackedWidget;

namespace quorvane {

class BoardsTabView;
class ClearToastView;
class EmptyStateView;
class PickerBanners;
class PickerFooter;
class PickerHeader;
class PickerSelectionBar;
class PickerViewModel;

// The picker's content, drawn from a PickerViewModel that holds every
// rule: a rounded panel with the header (tabs, search, buttons), the
// banners, the active tab's content, and the footer hints or, while items
// are selected, the selection bar; the dialog overlay lies over all of it.
//
// Kept by the picker window for its life: hidden, it only notes that the
// lists changed and catches up once when shown (rows made, moved or gone,
// nothing else), so that a showing costs what the screen shows, however
// long the history. Everything it runs later (scrolls, fades, the capsule)
// belongs to it; a new showing ends what the last one left running.
class PickerView : public QWidget {
    Q_OBJECT
public:
    struct Timings {
        PickerListView::Timings list;
        int barInMs = 120;
        int barOutMs = 100;
        PickerDialogOverlay::Timings dialogs;
        int clearToastMs = 150;
    };

    explicit PickerView(PickerViewModel& model, QWidget* parent = nullptr);
    ~PickerView() override;

    void setTimings(const Timings& timings);
    // The picker shows again: the model starts over (see
    // PickerViewModel::startShowing), and the view with it, at once and
    // as one built anew would show (the search field without its undo
    // history, the list at its top with no row lit by the pointer, the
    // footer rather than the selection bar, no saved mark, capsule, card
    // or notice, the Boards tab at its top with its boards folded).
    void startShowing(const std::optional<QUuid>& busyItem, const std::optional<QString>& busyLabel);

    PickerViewModel& model() const { return m_model; }
    PickerHeader* header() const { return m_header; }
    QLineEdit* searchField() const;
    PickerListView* listView() const { return m_list; }
    // Banners go here, each followed by its own separator; hidden while
    // empty, so the content follows the header's separator directly.
    PickerBanners* bannerArea() const { return m_banners; }
    QWidget* tabContent() const;
    // The Boards tab; without a boards model, a plain empty state instead.
    BoardsTabView* boardsTab() const { return m_boardsView; }
    QWidget* boardsContent() const { return m_boards; }
    PickerFooter* footer() const { return m_footer; }
    PickerSelectionBar* selectionBar() const { return m_selectionBar; }
    // The inline dialogs are laid over the whole panel here.
    PickerDialogOverlay* dialogOverlay() const { return m_overlay; }
    // The dialog over the list that the keyboard goes to: the frontmost
    // inline layer, else the Boards tab's delete question; null when none
    // is up.
    QWidget* coveringDialog() const;
    // Whether `widget` is a control of an open dialog or of the snippet
    // form in the list: such a control keeps its keys from the picker.
    bool isCardControl(const QWidget* widget) const;
    // What holds the keyboard while the keys move through the active tab's
    // rows: the list, or the Boards tab's list of boards.
    QWidget* keyboardHome() const;
    // The keyboard goes to the active tab's rows.
    void focusKeyboardHome();

    // --- The keyboard beyond the rows ------------------------------------

    // Whether `widget` is one of the buttons beside the rows that the
    // keyboard reaches with F6: the header's, the banners', the tab's own
    // and the selection bar's.
    bool isPlaceButton(const QWidget* widget) const;
    // F6 and Shift+F6: the keyboard goes to the next place (step 1) or the
    // one before, round in this order: the rows, the search field, the
    // header's buttons, the Undo of the notice after a clear, the banners'
    // buttons, the tab's own buttons, the selection bar. A place with
    // nothing to reach is passed over.
    void stepKeyboardPlace(int step);
    // Tab, Shift+Tab and the arrows among the buttons of the place the
    // keyboard is in, round.
    void stepPlaceButton(int step);

    // The keyboard on the highlighted row's buttons (see PickerListView and
    // BoardsTabView): along them, pressing the one it is on, back to the
    // rows.
    void stepRowButton(int step);
    void pressRowButton();
    bool rowButtonHasKeyboard() const;
    void leaveRowButtons();
    // The menu of the row the keys act on.
    void openHighlightedRowMenu();
    // Delete: the row the keyboard (else the pointer) lights goes, as its
    // remove button takes it; on the Boards tab, the highlighted board is
    // asked about, as its delete button does.
    void removeLitRow();
    // The history item of the row the keyboard (else the pointer) lights
    // joins the multi-selection, or leaves it, as a Ctrl+click does; other
    // rows are not chosen.
    void toggleLitRow();

    // The notice after a bulk clear, above everything else.
    ClearToastView* clearToastView() const { return m_clearToast; }

    // The search field holds text an input method has not committed yet;
    // the arrows and Tab then belong to the input method.
    bool isSearchComposing() const { return m_composing; }

    // The key routing tells the search field by this placeholder.
    static QString searchPlaceholder() { return QStringLiteral("Search..."); }
    static constexpr qreal cornerRadius = 22;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuildList();
    void showActiveTab();
    void syncBottomBar();
    void selectedIndexChanged(int index);
    void searchTextChanged(const QString& text);
    void scrollToResult();
    void applyTheme();
    void connectHeaderControls();
    void connectSelectionBar();
    void showAppearance();
    void showBoardsHighlight(bool scroll);
    // Each place's widgets that show, in the order of stepKeyboardPlace().
    QList<QList<QWidget*>> keyboardPlaces() const;
    int placeOfFocus(const QList<QList<QWidget*>>& places) const;

    PickerViewModel& m_model;
    Timings m_timings;
    PickerHeader* m_header;
    PickerBanners* m_banners;
    QStackedWidget* m_content;
    QWidget* m_listPage;
    PickerListView* m_list;
    QWidget* m_boards;
    BoardsTabView* m_boardsView = nullptr;
    PickerFooter* m_footer;
    PickerSelectionBar* m_selectionBar;
    PickerDialogOverlay* m_overlay;
    ClearToastView* m_clearToast;
    bool m_composing = false;
    // Hidden after being shown; the lists changed meanwhile (rebuilt
    // once when shown again).
    bool m_hidden = false;
    bool m_listStale = false;
};

} // namespace quorvane
