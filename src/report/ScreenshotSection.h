#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QMimeData;

namespace quorvane {

class ReportAttachments;
class ScreenshotAddTile;
class ScreenshotDropCard;
class ScreenshotLoader;

// "Screenshots (optional)": the drop card while there is none, then a row
// of thumbnails with an add tile while there are fewer than five. The whole
// section takes drops of image files and pictures.
class ScreenshotSection : public QWidget {
    Q_OBJECT
public:
    // `chooseFiles` asks the user for image files (a file dialog).
    ScreenshotSection(ReportAttachments& attachments, ScreenshotLoader& loader,
                      std::function<QStringList()> chooseFiles, QWidget* parent = nullptr);

    ScreenshotDropCard* dropCard() const { return m_dropCard; }
    ScreenshotAddTile* addTile() const { return m_addTile; }
    bool isDropTargeted() const { return m_targeted; }

    // Whether a drag carrying `mime` would be taken: images or files.
    static bool acceptsDrop(const QMimeData* mime);
    // Hands what a drop carries to the loader; false when it held neither.
    bool takeDrop(const QMimeData* mime);
    // Opens the file chooser and loads what was chosen.
    void pickAttachment();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void rebuild();
    void setDropTargeted(bool targeted);

    ReportAttachments& m_attachments;
    ScreenshotLoader& m_loader;
    std::function<QStringList()> m_chooseFiles;
    ScreenshotDropCard* m_dropCard;
    QWidget* m_row;
    QHBoxLayout* m_rowLayout;
    ScreenshotAddTile* m_addTile = nullptr;
    bool m_targeted = false;
};

} // namespace quorvane
