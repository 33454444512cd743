#pragma once

#include "picker/preview/PreviewContent.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;

namespace quorvane {

class CutLinesTextEdit;

// The item preview: a window of its own, above the picker, that shows one
// file: a picture scaled to fit the window, a text read-only in a
// monospace view, or any other file as its icon, name and size with an
// "Open" button. It never opens a file by itself.
//
// Space and Escape close it, and so does the window manager's close; each
// way it asks its controller, which owns the temporary files, to close.
class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWindow(QWidget* parent = nullptr);

    void setContent(const PreviewContent& content);
    const PreviewContent& content() const { return m_content; }

    // The size the window takes for its content on `screen`'s free area.
    QSize preferredSize(const QRect& available) const;

    QLabel* imageView() const { return m_image; }
    QPlainTextEdit* textView() const;

    // How long the lines of a text are shown before they are cut for
    // display (see DisplayBreaks): a few widths of the window.
    static constexpr qsizetype previewLongestLine = 500;
    QPushButton* openButton() const { return m_open; }
    QLabel* fileNameLabel() const { return m_fileName; }
    QLabel* fileSizeLabel() const { return m_fileSize; }

    static QString sizeText(qint64 bytes);

Q_SIGNALS:
    // Space, Escape or the window manager's close.
    void closeRequested();
    // The "Open" button of a file.
    void openRequested(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool isCloseKey(const QKeyEvent& event) const;
    void fitImage();

    PreviewContent m_content;
    QStackedLayout* m_stack;
    QLabel* m_image;
    CutLinesTextEdit* m_text;
    QWidget* m_fileCard;
    QLabel* m_fileIcon;
    QLabel* m_fileName;
    QLabel* m_fileSize;
    QPushButton* m_open;
};

} // namespace quorvane
