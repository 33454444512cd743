#pragma once

#include <QWidget>

namespace quorvane {

class BoardAddButton;
class BoardDropZone;

// What an open board without items shows in place of its list: a tray,
// "Start your board", the drop zone, an "or" and the two ways to add
// something by hand.
class BoardEmptyState : public QWidget {
    Q_OBJECT
public:
    explicit BoardEmptyState(QWidget* parent = nullptr);

    // Files hover over the panel.
    void setDropTargeted(bool targeted);

    BoardDropZone* dropZone() const { return m_dropZone; }
    BoardAddButton* addTextButton() const { return m_addText; }
    BoardAddButton* addFileButton() const { return m_addFile; }

Q_SIGNALS:
    void addTextRequested();
    // "Add Image/File" or a click on the drop zone: pick a file from disk.
    void addFileRequested();

private:
    BoardDropZone* m_dropZone;
    BoardAddButton* m_addText;
    BoardAddButton* m_addFile;
};

} // namespace quorvane
