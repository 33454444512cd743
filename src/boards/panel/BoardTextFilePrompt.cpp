/*
 * Gets the text of a file, either picked in a dialog or named by its path. chooseAndRead() only
 * finds the path and passes it to read(), so both ways share one reader and one warning.
 */
#include "boards/panel/BoardTextFilePrompt.h"

#include "boards/BoardTextFile.h"
#include "ui/FileChooser.h"

#include <QMessageBox>

namespace quorvane {

BoardTextFilePrompt::BoardTextFilePrompt(QWidget* parent, Services services)
    : m_parent(parent)
    , m_services(std::move(services))
{
    // Each service is defaulted separately, so a caller can replace one and keep the other.
    // Afterwards both are set, and the methods call them unchecked.
    if (!m_services.chooseFile) {
        m_services.chooseFile = [](QWidget* parent) {
            return FileChooser::chooseOne(parent, {FileChooser::Mode::openOne, QStringLiteral("Load Text File"), {},
                                                   {QStringLiteral("Text files (*.txt *.md *.rtf *.csv)")}, {}, {}});
        };
    }
    if (!m_services.warn) {
        m_services.warn = [](QWidget* parent, const QString& title, const QString& text) {
            QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::Ok, parent);
            box.setInformativeText(text);
            box.exec();
        };
    }
}

std::optional<QString> BoardTextFilePrompt::chooseAndRead() const
{
    const QString path = m_services.chooseFile(m_parent);
    // Cancelling gives no text and no warning.
    if (path.isEmpty())
        return std::nullopt;
    return read(path);
}

std::optional<QString> BoardTextFilePrompt::read(const QString& path) const
{
    const BoardTextFile::Result result = BoardTextFile::read(path);
    // The warning is shown before returning, so a caller that gets none need not report it.
    if (!result.text) {
        m_services.warn(m_parent, result.alertTitle(), result.alertText());
        return std::nullopt;
    }
    return result.text;
}

} // namespace quorvane
