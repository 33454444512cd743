#pragma once

#include "boards/panel/PanelDialogCard.h"
#include "boards/panel/PanelDialogLayer.h"
#include "ui/PanelShadow.h"

#include <QAbstractButton>
#include <QPointer>
#include <QUuid>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quorvane {

class BoardPanelState;
class BoardSaveFlow;
class BoardStore;
class DialogButton;

// One row of the open dialog: a symbol on a tinted tile, a title over a
// smaller subtitle, on a rounded face that takes the click as a whole.
class BoardOpenRow : public QAbstractButton {
    Q_OBJECT
public:
    BoardOpenRow(const QString& symbol, const QString& title, const QString& subtitle, QWidget* parent);

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QString m_symbol;
    QString m_title;
    QString m_subtitle;
};

// The card over the board panel in which the user picks a saved board to
// open in place of the open one, or imports a board archive instead: one
// row per board of the library, in the library's order, with its name and
// item count, following the library while it shows. Cancel, Escape and a
// click on the dimmed backdrop close it; the backdrop's top band still
// moves the panel. It shows while the panel's state makes it the dialog
// on top, and has the panel take the keyboard meanwhile (for Escape), giving
// it back when it closes.
class BoardOpenDialog : public PanelDialogLayer {
    Q_OBJECT
public:
    BoardOpenDialog(BoardPanelState& state, BoardSaveFlow& flow, BoardStore* library, QWidget* parent);

    // "3 saved"
    static QString savedCountText(int boards);
    // "0 items", "1 item", "2 items"
    static QString itemCountText(int items);

    // Shown, or coming in; false as soon as it starts leaving.
    bool isShown() const { return isShownAsWanted(); }
    QWidget* card() const { return m_card; }
    QLabel* countLabel() const { return m_count; }
    // The note of an empty library; hidden while there are boards.
    QLabel* emptyNote() const { return m_emptyNote; }
    QScrollArea* listArea() const { return m_listArea; }
    QList<BoardOpenRow*> boardRows() const { return m_rows; }
    BoardOpenRow* importRow() const { return m_importRow; }
    DialogButton* cancelButton() const { return m_cancel; }

    static constexpr int maxListHeight = 280;

protected:
    void placeCard() override;
    void backdropPressed(QMouseEvent* event) override;
    void escapePressed() override;
    void paintBackdrop(QPainter& painter) override;

private:
    void refresh();
    void rebuildRows();
    void open(const QUuid& boardId);

    BoardPanelState& m_state;
    BoardSaveFlow& m_flow;
    QPointer<BoardStore> m_library;
    PanelShadow m_shadow;
    PanelDialogCard* m_card = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_emptyNote = nullptr;
    QScrollArea* m_listArea = nullptr;
    QVBoxLayout* m_rowColumn = nullptr;
    QList<BoardOpenRow*> m_rows;
    BoardOpenRow* m_importRow = nullptr;
    DialogButton* m_cancel = nullptr;
};

} // namespace quorvane
