#pragma once

#include <QAbstractButton>
#include <QFont>

namespace quorvane {

// "Add Text" and "Add Image/File": a symbol beside a word on a capsule.
// At the end of the item list the two share the row equally on glass
// pills; in the empty state they sit side by side at their own width,
// "Add Text" on the accent colour. The tooltip says what the button adds.
// Tab reaches it, where it shows a ring, and Space or Return presses it.
class BoardAddButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { addText, addFile };
    enum class Look {
        listRow,      // glass pill stretched to the available width
        emptyAccent,  // white on an accent capsule
        emptyGlass,   // glass pill at its own width
    };

    BoardAddButton(Kind kind, Look look, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    Look look() const { return m_look; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static QString title(Kind kind);
    static QString toolTipFor(Kind kind);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString symbol() const;
    QFont textFont() const;
    int spacing() const;
    QMargins padding() const;

    Kind m_kind;
    Look m_look;
};

} // namespace quorvane
