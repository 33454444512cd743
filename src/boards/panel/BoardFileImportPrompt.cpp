/*
 * Asks the user which file to add and whether a large one should be imported, through two
 * replaceable functions. The constructor fills in whichever function the caller left empty with a
 * real dialog, so the methods can call both without checking.
 */
#include "boards/panel/BoardFileImportPrompt.h"

#include "ui/FileChooser.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace quorvane {

BoardFileImportPrompt::BoardFileImportPrompt(QWidget* parent, Services services)
    : m_parent(parent)
    , m_services(std::move(services))
{
    if (!m_services.chooseFile) {
        // The defaults capture nothing and receive the parent at call time, so copying the
        // services does not tie them to one prompt.
        m_services.chooseFile = [](QWidget* parent) {
            return FileChooser::chooseOne(
                parent, {FileChooser::Mode::openOne, QStringLiteral("Add File to Board"), {}, nameFilters(), {}, {}});
        };
    }
    if (!m_services.confirmImport) {
        m_services.confirmImport = [](QWidget* parent, const QString& text, const QString& informativeText) {
            // Without a title of its own the box is titled with the program's name.
            QMessageBox box(QMessageBox::Information, QString(), text, QMessageBox::NoButton, parent);
            box.setInformativeText(informativeText);
            QPushButton* import = box.addButton(QStringLiteral("Import"), QMessageBox::AcceptRole);
            QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
            // Return imports and Escape cancels.
            box.setDefaultButton(import);
            box.setEscapeButton(cancel);
            box.exec();
            // Any way of closing the box other than pressing Import counts as a refusal.
            return box.clickedButton() == import;
        };
    }
}

QString BoardFileImportPrompt::chooseFile() const
{
    return m_services.chooseFile(m_parent);
}

// The size comes from the caller and is not checked against the file; the caller also decides when
// a file is large enough to ask.
bool BoardFileImportPrompt::confirmLargeFile(const QString& path, qint64 size) const
{
    return m_services.confirmImport(m_parent, largeFileText(size), largeFileInformativeText(path));
}

QString BoardFileImportPrompt::largeFileText(qint64 size)
{
    // Dividing as double keeps the fraction: 1572864 bytes give "1.5".
    return QStringLiteral("Import this %1 MB file?").arg(double(size) / 1048576.0, 0, 'f', 1);
}

QString BoardFileImportPrompt::largeFileInformativeText(const QString& path)
{
    // The file name is joined on rather than put in with arg, so a name containing "%1" appears
    // unchanged. The folder part of the path is left out.
    return QStringLiteral("Quorvane will copy \u201C") + QFileInfo(path).fileName()
           + QStringLiteral("\u201D into its own storage so the board keeps working even if you move the original. "
                            "Large files use more disk space.");
}

QStringList BoardFileImportPrompt::nameFilters()
{
    // Any file can be added; the kinds below only narrow the list shown.
    return {
        QStringLiteral("All files (*)"),
        QStringLiteral("Text files (*.txt *.md *.rtf *.csv)"),
        QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.heic *.heif *.webp *.tiff *.tif *.bmp)"),
        QStringLiteral("Videos (*.mov *.mp4 *.m4v *.avi *.mkv *.webm)"),
        QStringLiteral("Audio (*.mp3 *.wav *.m4a)"),
        QStringLiteral("PDF documents (*.pdf)"),
    };
}

} // namespace quorvane
