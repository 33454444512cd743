#pragma once

#include "picker/rows/ItemContentColumn.h"
#include "picker/rows/ItemRowModel.h"
#include "picker/rows/PickerRowButtons.h"
#include "store/ClipboardItem.h"

#include <QPixmap>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QVariantAnimation;

namespace quorvane {

class Clock;
class PickerNavState;
class RowButtonBar;
class RowMarkerView;
class SymbolView;

// The state of a history row that the picker owns and passes in.
struct ClipboardItemRowState {
    int index = 0;                      // place in the listed history, 0 at the top
    bool isKeyboardHighlighted = false; // the keyboard cursor is on this row
    bool isSelected = false;            // the item is in the multi-selection
    bool isMultiSelectMode = false;     // the multi-selection is not empty
    bool isPinned = false;              // the item's text is a quick pin
    std::optional<int> selectionOrder;  // 1-based place in the selection order
    bool isProcessing = false;          // a tool works on the item
    QString processingLabel = defaultProcessingLabel();
    bool showCategoryBadge = false;     // AI categories are on
    bool showTranslation = false;       // translation is on
    bool showTransform = false;         // text transforms are on
    bool isSuggested = false;           // the item qualifies as a snippet suggestion

    bool operator==(const ClipboardItemRowState&) const = default;
    // What the activity shows when the tool at work gives no text.
    static QString defaultProcessingLabel() { return QStringLiteral("Processing..."); }
};

// One history item in the picker's clipboard list: the position mark (or
// the selection mark), the kind stripe, the item's file, image or text
// column, the status icons of a plain row, the activity of a tool at work,
// and, while the row is hovered, keyboard-highlighted or selected, its bar
// of buttons. The content keeps one width in every look: the room the bar
// takes when it comes is kept free while it is away, so that nothing the
// content offers to click moves under the pointer as it arrives.
//
// The row changes nothing itself but its hover state and the picker's
// navigation state (the hovered row; hovering ends keyboard navigation).
// Everything else leaves it as a signal: a click asks to choose the item
// (Ctrl+click to toggle its selection), the buttons ask for their action,
// a double click on the label chip for the label editor.
class ClipboardItemRowView : public QWidget {
    Q_OBJECT
public:
    static constexpr int cornerRadius = 10;
    static constexpr int horizontalPadding = 14;
    static constexpr int barFadeMs = 100;

    ClipboardItemRowView(const ClipboardItem& item, const ClipboardItemRowState& state,
                         const PickerFeatures& features, QWidget* parent = nullptr);
    ~ClipboardItemRowView() override;

    const ClipboardItem& item() const { return m_item; }
    const ClipboardItemRowState& state() const { return m_state; }

    // A new item rebuilds the row; a new state updates it in place (a change
    // of the translation or transform switches rebuilds the content).
    void setItem(const ClipboardItem& item);
    void setState(const ClipboardItemRowState& state);
    // The tools lent to the row, which decide the buttons of its bar.
    void setFeatures(const PickerFeatures& features);

    // The picker's shared navigation state, written on hover; optional.
    void setNavState(PickerNavState* navState);
    // Services of the content: the clock of ages and status clocks, the
    // application icon lookup, and the running translation. By default the
    // system clock, the session's desktop entries and none.
    void setClock(const Clock* clock);
    void setAppIconLookup(std::function<std::optional<QPixmap>(const QString&)> lookup);
    void setActiveTranslationSource(std::function<std::optional<QUuid>()> source);

    bool isHovered() const { return m_hovered; }
    // The pointer's presence, for a host that tracks the pointer itself.
    void setHovered(bool hovered);
    // Whether the bar fades out when it goes; a row that is only rendered
    // elsewhere must not leave a fading bar behind for the next item.
    void setBarFadeEnabled(bool enabled) { m_barFadeEnabled = enabled; }
    ItemRowModel::Emphasis emphasis() const;

    // The parts, for hosts and tests.
    RowMarkerView* marker() const { return m_marker; }
    ItemContentColumn* contentColumn() const { return m_column; }
    QWidget* stripe() const { return m_stripe; }
    RowButtonBar* actionBar() const { return m_actionBar; }
    SymbolView* suggestionMark() const { return m_suggestionMark; }
    SymbolView* categoryIcon() const { return m_categoryIcon; }
    QWidget* activity() const { return m_activity; }
    QString activityText() const;

Q_SIGNALS:
    void selectRequested();
    void toggleSelectRequested();
    void deleteRequested();
    void pinRequested();
    void saveSnippetRequested();
    void pastePlainRequested();
    void previewRequested();
    void extractTextRequested();
    void pickColorRequested();
    void removeBackgroundRequested(const QUuid& itemId);
    void labelEditorRequested(const QUuid& itemId, const QString& existingLabel);
    void openTranslationSettingsRequested();
    void hoveredChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void rebuild();
    void rebuildContent();
    void updateEmphasis();
    void updateStatusIcons(ItemRowModel::Emphasis emphasis);
    void updateActivity();
    void showActionBar(bool shown);
    QList<RowBarEntry> barEntries() const;
    // The room after the content that the widest look needs.
    int trailingRoom() const;
    void onButton(RowButton button);
    ItemContentContext contentContext() const;

    ClipboardItem m_item;
    ClipboardItemRowState m_state;
    PickerFeatures m_features;
    QPointer<PickerNavState> m_navState;
    const Clock* m_clock = nullptr;
    std::function<std::optional<QPixmap>(const QString&)> m_appIcon;
    std::function<std::optional<QUuid>()> m_activeTranslation;

    bool m_hovered = false;
    bool m_pressed = false;
    bool m_barFadeEnabled = true;

    QHBoxLayout* m_layout = nullptr;
    RowMarkerView* m_marker = nullptr;
    QWidget* m_contentGroup = nullptr;
    QWidget* m_stripe = nullptr;
    ItemContentColumn* m_column = nullptr;
    SymbolView* m_suggestionMark = nullptr;
    SymbolView* m_categoryIcon = nullptr;
    QWidget* m_activity = nullptr;
    QLabel* m_activityLabel = nullptr;
    RowButtonBar* m_actionBar = nullptr;
    QSpacerItem* m_trailingSpace = nullptr; // keeps trailingRoom() free

    // The bar just taken away, fading out where it was.
    QPixmap m_fadingBar;
    QRect m_fadingBarRect;
    qreal m_fadingBarOpacity = 0;
    QVariantAnimation* m_barFade;
};

} // namespace quorvane
