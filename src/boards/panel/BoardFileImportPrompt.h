#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace quorvane {

// The board panel's questions about files to add: "Add File to Board" lets
// the user pick any one file, and a file above the large-file size is
// copied into the board only after the user agreed. Both run modally over
// the panel; tests put their own answers in the services.
class BoardFileImportPrompt {
public:
    struct Services {
        // The chosen file's path, or empty when cancelled.
        std::function<QString(QWidget* parent)> chooseFile;
        // Asks the question (its text and informative text); true for "Import".
        std::function<bool(QWidget* parent, const QString& text, const QString& informativeText)> confirmImport;
    };

    explicit BoardFileImportPrompt(QWidget* parent, Services services = {});

    // The path of the file the user picked; empty when cancelled.
    QString chooseFile() const;
    // True when the user chose to import the file at `path` of `size` bytes.
    bool confirmLargeFile(const QString& path, qint64 size) const;

    // "Import this 57.2 MB file?": the size in mebibytes with one decimal.
    static QString largeFileText(qint64 size);
    static QString largeFileInformativeText(const QString& path);
    // The choices of the file dialog, any file first.
    static QStringList nameFilters();

private:
    QWidget* m_parent;
    Services m_services;
};

} // namespace quorvane
