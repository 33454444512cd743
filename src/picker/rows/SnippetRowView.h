#pragma once

#include "picker/rows/ListRowView.h"
#include "picker/rows/RowButtonBar.h"
#include "store/PinnedSnippet.h"

#include <optional>

class QLabel;

namespace quorvane {

class ActivitySpinner;
class LineClampedLabel;
class RowMarkerView;

// What the picker tells a snippet row besides its snippet.
struct SnippetRowState {
    int index = 0;           // place in its list, from 0
    bool showsDigit = false; // the first nine rows show their digit instead of a dot
    // While set, a progress line in place of the preview.
    std::optional<QString> translateProgress;
    bool operator==(const SnippetRowState&) const = default;
};

// One saved snippet in the picker's lists: its digit or a dot, a thin bar
// in the snippet's colour, the title over two lines of the text, and,
// while the pointer is over the row, the buttons that edit and remove it.
// The keyboard highlight lights the row without showing the buttons.
class SnippetRowView : public ListRowView {
    Q_OBJECT
public:
    // `buttons`: the bar's buttons the picker offers (edit, remove).
    SnippetRowView(const PinnedSnippet& snippet, const SnippetRowState& state, const QList<RowButton>& buttons,
                   QWidget* parent = nullptr);

    const PinnedSnippet& snippet() const { return m_snippet; }
    const SnippetRowState& state() const { return m_state; }
    void setSnippet(const PinnedSnippet& snippet, const SnippetRowState& state, const QList<RowButton>& buttons);
    QUuid rowId() const override { return m_snippet.id; }

    // The text's first 500 characters when it is longer than 50, else none.
    static QString toolTipText(const QString& content);
    // The colour bar's colour: the snippet's colour, else a pale accent.
    static QColor colorBarColor(const std::optional<BoardAccentColor>& color);

    RowMarkerView* marker() const { return m_marker; }
    QWidget* colorBar() const { return m_colorBar; }
    QWidget* textColumn() const { return m_column; }
    LineClampedLabel* titleLabel() const { return m_title; }
    LineClampedLabel* previewLabel() const { return m_preview; }
    QWidget* progressLine() const { return m_progress; }
    QString progressText() const;

protected:
    bool showsBar() const override { return isHovered(); }

private:
    // Everything again, in the colours of the appearance now in use.
    void rebuild();
    void showSnippet();
    void rebuildBar();

    PinnedSnippet m_snippet;
    SnippetRowState m_state;
    QList<RowButton> m_buttons;
    RowMarkerView* m_marker = nullptr;
    QWidget* m_colorBar = nullptr;
    QWidget* m_column = nullptr;
    LineClampedLabel* m_title = nullptr;
    LineClampedLabel* m_preview = nullptr;
    QWidget* m_progress = nullptr;
    ActivitySpinner* m_spinner = nullptr;
    QLabel* m_progressLabel = nullptr;
};

} // namespace quorvane
